/*
 * Checks that app_context() returns the fixed description of the demo: package name, identifier,
 * version, development address scheme, its one main window with its size and flags, the image
 * buffer sizes, the icon list and the asset count.
 */
#include "app_context.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(AppContext, DescribesThePackageTheWindowAndTheImages) {
  const AppContext context = app_context();
  EXPECT_EQ(context.package_name, "korvane-desktop-demo");
  EXPECT_EQ(context.identifier, "com.korvane.desktop.demo");
  EXPECT_EQ(context.package_info.version, (SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(context.dev_url.scheme, "http");
  // ASSERT rather than EXPECT, because the next line reads windows[0], which must not run on an
  // empty list.
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& window = context.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Korvane Search Demo");
  EXPECT_EQ(window.width, 800.0);
  EXPECT_EQ(window.height, 600.0);
  EXPECT_TRUE(window.resizable && window.decorations && window.visible && window.focus);
  EXPECT_FALSE(window.center || window.always_on_top || window.skip_taskbar || window.fullscreen ||
               window.maximized || window.transparent);
  EXPECT_EQ(context.window_icon.rgba.size(), 9216u);
  EXPECT_EQ(context.tray_icon.rgba.size(), 1048576u);
  // Vector equality also compares order, so the icon paths must come back in exactly this
  // sequence.
  EXPECT_EQ(context.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                     "icons/128x128@2x.png", "icons/icon.icns",
                                                     "icons/icon.ico"}));
  EXPECT_EQ(context.assets.size(), 4u);
}

}  // namespace
}  // namespace korvane
