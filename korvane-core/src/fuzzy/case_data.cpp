/*
 * Answers both case tests from one pool of shared 256-bit bitmap blocks.
 */
#include "fuzzy/case_data.hpp"

#include "fuzzy/case_table.hpp"

namespace korvane {
namespace {

bool has_property(const std::uint8_t* index, char32_t c) {
  if (c >= 0x110000) return false;
  // c >> 8 picks the block through the index, (c >> 6) & 3 the word in it, c & 63 the bit.
  // Example: U+0041 gives block entry 0, word 1, bit 1.
  const std::uint64_t word = case_table::BLOCKS[index[c >> 8]][(c >> 6) & 3];
  return (word >> (c & 63)) & 1;
}

}  // namespace

bool is_uppercase(char32_t c) noexcept {
  return has_property(case_table::UPPERCASE_INDEX, c);
}

bool is_lowercase(char32_t c) noexcept {
  return has_property(case_table::LOWERCASE_INDEX, c);
}

}  // namespace korvane
