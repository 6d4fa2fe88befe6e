#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "app_context.hpp"
#include "shell/core/assets.hpp"

namespace korvane {
namespace {

std::string dist_file(std::string_view key) {
  std::ifstream in(std::string(KORVANE_PAGE_DIST) + std::string(key), std::ios::binary);
  EXPECT_TRUE(in) << key;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PageAssets, HoldExactlyTheFourPageFilesAndUnpackToTheirBytes) {
  std::vector<std::string_view> keys;
  for (const EmbeddedFile& file : page_assets()) {
    keys.push_back(file.key);
    SCOPED_TRACE(file.key);
    std::optional<std::string> bytes = brotli_unpack(file.bytes);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), file.unpacked_size);
    EXPECT_EQ(*bytes, dist_file(file.key));
    EXPECT_LT(file.bytes.size(), file.unpacked_size);
  }
  EXPECT_EQ(keys, (std::vector<std::string_view>{"/index.html", "/assets/index.f98bf8f0.js",
                                                 "/assets/index.a7572b7d.css",
                                                 "/assets/favicon.63a26457.svg"}));
}

TEST(PageAssets, TheWindowsAddressGivesThePageFile) {
  const std::string address = std::string(APP_ORIGIN) + "/" + app_context().windows[0].url;
  std::optional<ServedAsset> served = serve_asset(page_assets(), address);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->bytes, dist_file("/index.html"));
  EXPECT_EQ(served->content_type, "text/html");
}

}  // namespace
}  // namespace korvane
