#include "app_context.hpp"

#include <fmt/format.h>

#include <charconv>

#include "assets.hpp"
#include "fatal.hpp"

namespace korvane {
namespace {

bool parse_number(std::string_view text, std::uint64_t& out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  std::size_t run = 0;
  for (char c : text) {
    if (c == '.') {
      if (run == 0) return false;
      run = 0;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      ++run;
    } else {
      return false;
    }
  }
  return run != 0;
}

RgbaImage image(std::string_view key, std::uint32_t size) {
  for (const EmbeddedFile& file : app_images()) {
    if (file.key == key && file.bytes.size() == std::size_t{size} * size * 4) {
      return {file.bytes, size, size};
    }
  }
  fatal(fmt::format("the embedded {} image is missing", key));
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre)) return std::nullopt;
    text = text.substr(0, dash);
  }
  std::size_t dot1 = text.find('.');
  std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return std::nullopt;
  if (!parse_number(text.substr(0, dot1), version.major) ||
      !parse_number(text.substr(dot1 + 1, dot2 - dot1 - 1), version.minor) ||
      !parse_number(text.substr(dot2 + 1), version.patch)) {
    return std::nullopt;
  }
  return version;
}

std::optional<Url> parse_url(std::string_view text) {
  std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Url url;
  url.scheme = std::string(text.substr(0, colon));
  for (char c : url.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  std::string_view rest = text.substr(colon + 3);
  std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  std::size_t port = authority.rfind(':');
  if (port != std::string_view::npos) {
    std::uint64_t number = 0;
    if (!parse_number(authority.substr(port + 1), number) || number > 65535) return std::nullopt;
    url.port = static_cast<std::uint16_t>(number);
    authority = authority.substr(0, port);
  }
  if (authority.empty()) return std::nullopt;
  url.host = std::string(authority);
  return url;
}

AppContext app_context() {
  constexpr std::string_view DEV_URL = "http://localhost:1420";
  constexpr std::string_view VERSION = "0.1.0";
  std::optional<Url> dev_url = parse_url(DEV_URL);
  if (!dev_url) fatal(fmt::format("the development address {} is not a URL", DEV_URL));
  std::optional<SemVer> version = parse_semver(VERSION);
  if (!version) fatal(fmt::format("the version {} is not a semantic version", VERSION));

  WindowConfig main_window{
      .label = "main",
      .url = "index.html",
      .file_drop_enabled = true,
      .center = false,
      .x = std::nullopt,
      .y = std::nullopt,
      .width = 800.0,
      .height = 600.0,
      .min_width = std::nullopt,
      .min_height = std::nullopt,
      .max_width = std::nullopt,
      .max_height = std::nullopt,
      .resizable = true,
      .title = "Korvane Search Demo",
      .fullscreen = false,
      .focus = true,
      .transparent = false,
      .maximized = false,
      .visible = true,
      .decorations = true,
      .always_on_top = false,
      .skip_taskbar = false,
      .theme = std::nullopt,
  };
  return AppContext{
      .package_name = "korvane-desktop-demo",
      .version = std::string(VERSION),
      .windows = {std::move(main_window)},
      .identifier = "com.korvane.desktop.demo",
      .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                "icons/icon.ico"},
      .tray_icon_path = "icons/icon.png",
      .dist_dir = "../dist",
      .dev_url = std::move(*dev_url),
      .assets = page_assets(),
      .window_icon = image("window", 48),
      .tray_icon = image("tray", 512),
      .package_info = {"korvane-desktop-demo", *version},
  };
}

}  // namespace korvane
