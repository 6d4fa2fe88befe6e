/*
 * Builds the program's application context from fixed settings and files embedded at build time.
 * The helper image finds an embedded image by key and checks that its byte length fits a square of
 * the requested size, stopping the process when none does. app_context first parses the fixed
 * development address and version, stopping on failure, then describes the single main window and
 * assembles the context around it.
 */
#include "app_context.hpp"

#include <fmt/format.h>

#include "fatal.hpp"

namespace korvane {
namespace {

// Takes the first file whose key matches and whose length is size*size*4 bytes: for 48 that is
// 9216. A file with the right key but another length is skipped, and no match ends the process.
RgbaImage image(std::string_view key, std::uint32_t size) {
  for (const EmbeddedFile& file : app_images()) {
    if (file.key == key && file.bytes.size() == std::size_t{size} * size * 4) {
      return {file.bytes, size, size};
    }
  }
  fatal(fmt::format("the embedded {} image is missing", key));
}

}  // namespace

AppContext app_context() {
  constexpr std::string_view DEV_URL = "http://localhost:1420";
  constexpr std::string_view VERSION = "0.1.0";
  // Both parses are checked before anything is built, so the dereferences of dev_url and version
  // below are never empty.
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
  // The two image lookups run here and can still stop the process while the context is being
  // filled.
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
