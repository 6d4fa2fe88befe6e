#pragma once

// The fixed configuration that a program hands to the window shell when it
// runs it: package, windows, identifier, icons, the embedded page and the
// images. The program fills it in; nothing in it changes while it runs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/embedded_file.hpp"

namespace korvane {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;  // empty when absent

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]", numbers without leading zeros.
std::optional<SemVer> parse_semver(std::string_view text);

struct Url {
  std::string scheme, host;
  std::optional<std::uint16_t> port;
  std::string path;  // "/" at least
};

// "scheme://host[:port][/path]".
std::optional<Url> parse_url(std::string_view text);

struct WindowConfig {
  std::string label;
  std::string url;  // an entry of the embedded page, not an outside address
  bool file_drop_enabled;
  bool center;
  std::optional<double> x, y;
  double width, height;
  std::optional<double> min_width, min_height, max_width, max_height;
  bool resizable;
  std::string title;
  bool fullscreen;
  bool focus;
  bool transparent;
  bool maximized;
  bool visible;
  bool decorations;
  bool always_on_top;
  bool skip_taskbar;
  std::optional<std::string> theme;
};

// Raw RGBA, 4 bytes a pixel, rows top to bottom.
struct RgbaImage {
  std::span<const unsigned char> rgba;
  std::uint32_t width, height;
};

struct PackageInfo {
  std::string name;
  SemVer version;
};

struct AppContext {
  std::string package_name;
  std::string version;
  std::vector<WindowConfig> windows;
  std::string identifier;
  std::vector<std::string> icons;  // packaging icons
  std::string tray_icon_path;      // the file the tray image was made from
  std::string dist_dir;            // the page's build folder
  Url dev_url;                     // serves the page's development only
  std::span<const EmbeddedFile> assets;
  RgbaImage window_icon;
  RgbaImage tray_icon;
  PackageInfo package_info;
};

}  // namespace korvane
