/*
 * Tests serve_asset over tables of files packed with Brotli at test time, checking that each
 * request gets the original text. Addresses with or without scheme, query, fragment, trailing
 * slash or percent escapes map to a key and content type, and anything unknown falls back to
 * /index.html. Lookups try .html, then index.html, then the page, and an entry that does not
 * unpack is skipped.
 */
#include "shell/core/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

// Packs `text` with Brotli, as the build packs a program's page.
std::string pack(std::string_view text) {
  // The buffer is first sized to the worst-case bound; size goes in as its capacity and comes back
  // as the bytes actually written, which the resize below trims to.
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                    BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

struct PackedFile {
  std::string key, text, packed;
};

// A page like a program's: the page file, a script, a stylesheet and an icon,
// each a text of its own length.
const std::vector<PackedFile>& page_files() {
  // Built once per process in a function-local static, so the spans that entry() makes over the
  // packed strings stay valid in every test.
  static const std::vector<PackedFile> files = [] {
    std::vector<PackedFile> files{
        {"/index.html", "<!doctype html><html><body><div id=\"root\"></div></body></html>", ""},
        {"/assets/app.js", "console.log('the page');\n" + std::string(4000, ' '), ""},
        {"/assets/app.css", "body { margin: 0 }\n", ""},
        {"/assets/icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ""},
    };
    for (PackedFile& file : files) file.packed = pack(file.text);
    return files;
  }();
  return files;
}

const PackedFile& file(std::string_view key) {
  for (const PackedFile& file : page_files()) {
    if (file.key == key) return file;
  }
  // An unknown key fails the test but still returns a reference, the first file, so the caller can
  // go on.
  ADD_FAILURE() << "no file " << key;
  return page_files()[0];
}

std::span<const unsigned char> bytes(const std::string& packed) {
  return {reinterpret_cast<const unsigned char*>(packed.data()), packed.size()};
}

// Pairs the key with the packed bytes and the length of the unpacked text.
EmbeddedFile entry(std::string_view key, const PackedFile& file) {
  return {key, bytes(file.packed), file.text.size()};
}

TEST(ServeAsset, FindsTheKeyOrFallsBackToThePage) {
  std::vector<EmbeddedFile> table;
  for (const PackedFile& file : page_files()) table.push_back(entry(file.key, file));
  const struct {
    const char* address;
    const char* key;
    const char* content_type;
  } cases[] = {
      {"korvane://localhost/index.html", "/index.html", "text/html"},
      {"korvane://localhost/", "/index.html", "text/html"},
      {"korvane://localhost", "/index.html", "text/html"},
      {"korvane://localhost/assets/app.css?v=3#top", "/assets/app.css", "text/css"},
      {"korvane://localhost/assets/app.js#x?y", "/assets/app.js", "text/javascript"},
      {"korvane://localhost/assets/icon.svg/", "/assets/icon.svg", "image/svg+xml"},
      {"korvane://localhost/assets/app%2Ecss", "/assets/app.css", "text/css"},
      {"assets/app.css", "/assets/app.css", "text/css"},
      {"korvane://localhost/settings", "/index.html", "text/html"},
      {"korvane://localhost/assets/missing.js", "/index.html", "text/html"},
      {"korvane://localhost/%zz", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    std::optional<ServedAsset> served = serve_asset(table, c.address);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->bytes, file(c.key).text);
    EXPECT_EQ(served->content_type, c.content_type);
  }
}

TEST(ServeAsset, TriesHtmlThenIndexThenThePageAndSkipsBrokenEntries) {
  const auto& page = file("/index.html");
  const auto& css = file("/assets/app.css");
  const auto& svg = file("/assets/icon.svg");
  static const unsigned char garbage[] = {0xff, 0x00, 0x12, 0x34};
  // The entries hold other files' packed texts, for example /docs/index.html holds the stylesheet;
  // the loop below compares only the served key.
  const EmbeddedFile table[] = {
      entry("/about.html", page),
      entry("/docs/index.html", css),
      {"/broken", garbage, 99},
      entry("/index.html", svg),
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
  // With its only entry unable to unpack, there is no page to fall back to, so serve_asset returns
  // nothing.
  const EmbeddedFile only_broken[] = {{"/index.html", garbage, 99}};
  EXPECT_FALSE(serve_asset(only_broken, "/index.html"));
  // Dropping the last byte of a valid stream must make brotli_unpack fail rather than return a
  // partial text.
  EXPECT_FALSE(brotli_unpack(bytes(page.packed).first(page.packed.size() - 1)));
}

}  // namespace
}  // namespace korvane
