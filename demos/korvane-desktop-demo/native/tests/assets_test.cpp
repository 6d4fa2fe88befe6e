#include "shell/core/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app_context.hpp"

namespace korvane {
namespace {

std::string dist_file(std::string_view key) {
  std::ifstream in(std::string(KORVANE_PAGE_DIST) + std::string(key), std::ios::binary);
  EXPECT_TRUE(in) << key;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const EmbeddedFile& entry(std::string_view key) {
  for (const EmbeddedFile& file : page_assets()) {
    if (file.key == key) return file;
  }
  ADD_FAILURE() << "no entry " << key;
  return page_assets()[0];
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

TEST(ServeAsset, FindsTheKeyOrFallsBackToThePage) {
  const struct {
    const char* address;
    const char* key;
    const char* content_type;
  } cases[] = {
      {"korvane://localhost/index.html", "/index.html", "text/html"},  // the window's address
      {"korvane://localhost/", "/index.html", "text/html"},
      {"korvane://localhost", "/index.html", "text/html"},
      {"korvane://localhost/assets/index.a7572b7d.css?v=3#top", "/assets/index.a7572b7d.css",
       "text/css"},
      {"korvane://localhost/assets/index.f98bf8f0.js#x?y", "/assets/index.f98bf8f0.js",
       "text/javascript"},
      {"korvane://localhost/assets/favicon.63a26457.svg/", "/assets/favicon.63a26457.svg",
       "image/svg+xml"},
      {"korvane://localhost/assets/index%2Ea7572b7d.css", "/assets/index.a7572b7d.css", "text/css"},
      {"assets/index.a7572b7d.css", "/assets/index.a7572b7d.css", "text/css"},
      {"korvane://localhost/settings", "/index.html", "text/html"},
      {"korvane://localhost/assets/missing.js", "/index.html", "text/html"},
      {"korvane://localhost/%zz", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    std::optional<ServedAsset> served = serve_asset(page_assets(), c.address);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->bytes.size(), entry(c.key).unpacked_size);
    EXPECT_EQ(served->content_type, c.content_type);
  }
}

TEST(ServeAsset, TriesHtmlThenIndexThenThePageAndSkipsBrokenEntries) {
  const auto& page = entry("/index.html");
  const auto& css = entry("/assets/index.a7572b7d.css");
  const auto& svg = entry("/assets/favicon.63a26457.svg");
  static const unsigned char garbage[] = {0xff, 0x00, 0x12, 0x34};
  const EmbeddedFile table[] = {
      {"/about.html", page.bytes, page.unpacked_size},
      {"/docs/index.html", css.bytes, css.unpacked_size},
      {"/broken", garbage, 99},
      {"/index.html", svg.bytes, svg.unpacked_size},
  };
  const std::pair<const char*, const char*> cases[] = {
      {"/about", "/about.html"},
      {"/docs/", "/docs/index.html"},
      {"/broken", "/index.html"},
      {"/nothing", "/index.html"},
  };
  for (const auto& [address, key] : cases) {
    SCOPED_TRACE(address);
    std::optional<ServedAsset> served = serve_asset(table, address);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, key);
  }
  const EmbeddedFile only_broken[] = {{"/index.html", garbage, 99}};
  EXPECT_FALSE(serve_asset(only_broken, "/index.html"));
  EXPECT_FALSE(brotli_unpack(std::span(page.bytes.data(), page.bytes.size() - 1)));
}

}  // namespace
}  // namespace korvane
