#include "shell/core/json_read.hpp"

#include <fmt/format.h>

#include <optional>

namespace korvane::shell {
namespace {

// The byte at which `text` first opens an array or object deeper than
// JSON_MAX_DEPTH, outside strings. The reader nests only at the brackets it
// meets outside strings, and it stops at the first syntax error, so it never
// gets deeper than this count: a text that passes here cannot build a deeper
// value.
std::optional<std::size_t> too_deep_at(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > JSON_MAX_DEPTH) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

JsonRead read_json(std::string_view text) {
  // The reader takes a NUL byte for the end of the text and would answer
  // what stands before it. JSON allows NUL nowhere unescaped, so the whole
  // text is refused.
  if (const std::size_t at = text.find('\0'); at != std::string_view::npos) {
    return {nlohmann::json::value_t::discarded,
            fmt::format("JSON text holds a NUL byte at byte {}", at + 1)};
  }
  if (std::optional<std::size_t> at = too_deep_at(text)) {
    return {nlohmann::json::value_t::discarded,
            fmt::format("JSON nested deeper than {} levels at byte {}", JSON_MAX_DEPTH, *at + 1)};
  }
  try {
    return {nlohmann::json::parse(text), {}};
  } catch (const nlohmann::json::exception& e) {
    // A parse error, or out_of_range for a number no double holds (1e400).
    return {nlohmann::json::value_t::discarded, e.what()};
  }
}

}  // namespace korvane::shell
