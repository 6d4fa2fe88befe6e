/*
 * Checks the page files embedded in the shell against the built page folder. Each must unpack with
 * Brotli to exactly the dist file's bytes and its recorded size, must be smaller packed, and must
 * appear in the order the asset-names file lists its four roles. It also checks that the first
 * window's address is served as the page file with type text/html.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "app_context.hpp"
#include "shell/core/assets.hpp"

namespace korvane {
namespace {

std::string dist_file(std::string_view key) {
  // The key begins with '/' and is appended to the dist folder path; the file is read in binary so
  // bytes compare exactly.
  std::ifstream in(std::string(KORVANE_PAGE_DIST) + std::string(key), std::ios::binary);
  EXPECT_TRUE(in) << key;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The four names in the order the build embeds them.
std::vector<std::string> asset_names() {
  std::ifstream in(KORVANE_ASSET_NAMES);
  const nlohmann::json names = nlohmann::json::parse(in);
  std::vector<std::string> keys;
  // The order of roles is the order keys must match, since whole vectors are compared.
  for (const char* role : {"page", "script", "stylesheet", "icon"}) keys.push_back(names.at(role));
  return keys;
}

TEST(PageAssets, HoldExactlyTheFourPageFilesAndUnpackToTheirBytes) {
  std::vector<std::string> keys;
  for (const EmbeddedFile& file : page_assets()) {
    keys.emplace_back(file.key);
    SCOPED_TRACE(file.key);
    std::optional<std::string> bytes = brotli_unpack(file.bytes);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), file.unpacked_size);
    EXPECT_EQ(*bytes, dist_file(file.key));
    // Packing must shrink each file.
    EXPECT_LT(file.bytes.size(), file.unpacked_size);
  }
  const std::vector<std::string> names = asset_names();
  EXPECT_EQ(keys, names);
  // The shell falls back to the page file under this name.
  EXPECT_EQ(names[0], "/index.html");
}

TEST(PageAssets, TheWindowsAddressGivesThePageFile) {
  // The first window's address is the app origin, a '/', and its url.
  const std::string address = std::string(APP_ORIGIN) + "/" + app_context().windows[0].url;
  std::optional<ServedAsset> served = serve_asset(page_assets(), address);
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->bytes, dist_file("/index.html"));
  EXPECT_EQ(served->content_type, "text/html");
}

}  // namespace
}  // namespace korvane
