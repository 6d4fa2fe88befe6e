/*
 * Answers page requests from the table of Brotli-packed files built into the program. serve_asset
 * normalises the address and turns it into up to four candidate keys. It looks each key up by a
 * linear scan and unpacks the first entry that decodes. It labels the result with a content type
 * chosen by the key's extension.
 */
#include "shell/core/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <utility>

namespace korvane {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes "%XX" escapes; a "%" that does not start one stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after "%". A "%" with fewer characters left, or with non-hex
    // digits such as "%G1", is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      // Skips the two hex digits; the loop's ++i then moves past the second of them.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Table keys begin with "/", so "index.html" becomes "/index.html", and a path that already has
// the slash is used unchanged.
std::string to_key(std::string_view path) {
  return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

const EmbeddedFile* find(std::span<const EmbeddedFile> table, std::string_view key) {
  for (const EmbeddedFile& file : table) {
    if (file.key == key) return &file;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> brotli_unpack(std::span<const unsigned char> packed) {
  // The decoder is owned with BrotliDecoderDestroyInstance as its deleter, so every return frees
  // it.
  std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::string out;
  out.reserve(packed.size());
  const std::uint8_t* next_in = packed.data();
  std::size_t available_in = packed.size();
  std::array<std::uint8_t, 65536> chunk;
  while (true) {
    std::uint8_t* next_out = chunk.data();
    std::size_t available_out = chunk.size();
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appends only the bytes written in this round, which is the chunk size minus what is still
    // free. Output grows in steps of up to 64 KiB, starting from a reserve the size of the packed
    // input.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(out) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole input is given at once, so a request for more input means the stream was cut
    // short.
    return std::nullopt;  // an error, or a stream that ends early
  }
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> TYPES{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  }};
  std::size_t slash = key.rfind('/');
  std::size_t dot = key.rfind('.');
  // The dot must come after the last slash, so "/a.b/c" has no extension and gets octet-stream.
  // Matching is case-sensitive: "/logo.png" is image/png, and "/logo.PNG" gets octet-stream.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view extension = key.substr(dot);
    for (const auto& [ext, type] : TYPES) {
      if (ext == extension) return type;
    }
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(std::span<const EmbeddedFile> table,
                                       std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  if (address.starts_with(APP_ORIGIN)) address.remove_prefix(APP_ORIGIN.size());
  if (address.ends_with('/')) address.remove_suffix(1);
  std::string path = percent_decode(address);
  if (path.empty()) path = "index.html";

  // For "/docs" the keys tried are "/docs", "/docs.html", "/docs/index.html" and "/index.html".
  // Any address without its own entry therefore gets the page's entry file, if that unpacks.
  const std::string candidates[] = {to_key(path), to_key(path + ".html"),
                                    to_key(path + "/index.html"), to_key("index.html")};
  for (const std::string& key : candidates) {
    const EmbeddedFile* file = find(table, key);
    if (file == nullptr) continue;
    if (std::optional<std::string> bytes = brotli_unpack(file->bytes)) {
      // The key that answered sets the content type, so "/docs" answered by "/docs/index.html" is
      // served as text/html.
      return ServedAsset{key, std::move(*bytes), content_type_for(key)};
    }
  }
  return std::nullopt;
}

}  // namespace korvane
