#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

// A set of folded characters as 64 bits, for telling quickly that a text
// cannot hold some query character. The folded letters a-z and digits 0-9
// each have a bit of their own; every other folded character shares one of
// the remaining 28 bits with others. A set that holds the bit of a character
// may lack the character itself, never the other way round.
using CharMask = std::uint64_t;

// The bit of the folded character `folded`.
CharMask char_mask_bit(char32_t folded) noexcept;

// The bits of every character that a query character may be matched by when
// the name's characters consume it: the fold of each character, and for a
// Han character the fold of every letter of every pinyin reading too, since
// a reading letter matches the query character it equals.
CharMask name_char_mask(std::string_view name);

}  // namespace korvane
