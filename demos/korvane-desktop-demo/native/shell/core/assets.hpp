#pragma once

// The page's files, built into the executable Brotli-packed, and how a page
// request is answered from them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/core/embedded_file.hpp"

namespace korvane {

// The shell's own scheme and the origin every page request comes from.
inline constexpr std::string_view APP_SCHEME = "korvane";
inline constexpr std::string_view APP_ORIGIN = "korvane://localhost";

// The Content-Security-Policy sent with every page response: the page loads
// its own script, stylesheet and icon and nothing else, embeds nothing, posts
// no form and connects nowhere (the bridge is no network connection). Inline
// styles stay allowed: the component kit writes its styles into <style>
// elements as it renders, and a style runs no code.
inline constexpr std::string_view CONTENT_SECURITY_POLICY =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; "
    "font-src 'self'; connect-src 'self'; media-src 'none'; object-src 'none'; "
    "frame-src 'none'; child-src 'none'; worker-src 'none'; form-action 'none'; "
    "base-uri 'none'; frame-ancestors 'none'";

struct ServedAsset {
  std::string key;  // the table key that answered
  std::string bytes;
  std::string_view content_type;
};

// Answers a request for `address` (absolute, or a path after the origin) from
// `table`: the address is cut at "?" or "#", loses the origin and one trailing
// "/", and is percent-decoded; then the key itself, the key with ".html", with
// "/index.html", and finally "/index.html" are tried. An entry that does not
// unpack counts as absent. Nothing only when no candidate unpacks.
std::optional<ServedAsset> serve_asset(std::span<const EmbeddedFile> table,
                                       std::string_view address);

// The Brotli stream `packed` unpacked, or nothing when it is not a valid stream.
std::optional<std::string> brotli_unpack(std::span<const unsigned char> packed);

// The content type for a key, by its extension.
std::string_view content_type_for(std::string_view key);

}  // namespace korvane
