#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Decodes the next Unicode scalar value of `text` starting at byte `pos` and
// advances `pos` past it. Text in the database is always valid UTF-8 (the
// scanner sanitizes names), but an invalid sequence still decodes safely: it
// yields U+FFFD and advances by the length of the maximal invalid subpart.
// Most characters of file names are ASCII, and the search decodes every
// character of every name, so ASCII takes no call.
char32_t next_multibyte_char(std::string_view text, std::size_t& pos);
inline char32_t next_char(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  return next_multibyte_char(text, pos);
}

// Calls `fn(ch)` for every scalar value of `text`, in order.
template <typename Fn>
void for_each_char(std::string_view text, Fn&& fn) {
  std::size_t pos = 0;
  while (pos < text.size()) fn(next_char(text, pos));
}

// The scalar values of `text`.
std::vector<char32_t> decode_utf8(std::string_view text);

// The number of scalar values in `text`, which must be valid UTF-8.
std::size_t char_count(std::string_view text);

// Appends the UTF-8 form of `ch` to `out`.
void append_utf8(std::string& out, char32_t ch);

// `bytes` with every invalid UTF-8 sequence replaced by U+FFFD, one
// replacement per maximal invalid subpart (the W3C/Unicode practice). Valid
// text comes back unchanged.
std::string sanitize_utf8(std::string_view bytes);

// Whether `bytes` is valid UTF-8.
bool is_valid_utf8(std::string_view bytes);

}  // namespace korvane
