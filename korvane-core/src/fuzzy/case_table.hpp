#pragma once

#include <cstddef>
#include <cstdint>

// The generated bitmaps behind is_uppercase and is_lowercase
// (tools/gen_case_data.py). Code point c has the property when bit c % 256 of
// BLOCKS[INDEX[c / 256]] is set; both properties share one pool of blocks.
namespace korvane::case_table {

inline constexpr std::size_t BLOCK_WORDS = 4;               // 256 bits per block
inline constexpr std::size_t BLOCK_COUNT = 0x110000 / 256;  // blocks of all code points

extern const std::uint64_t BLOCKS[][BLOCK_WORDS];
extern const std::uint8_t UPPERCASE_INDEX[BLOCK_COUNT];
extern const std::uint8_t LOWERCASE_INDEX[BLOCK_COUNT];

}  // namespace korvane::case_table
