/*
 * Builds 64-bit character masks. Letters a-z take bits 0-25, digits take bits 26-35, and every
 * other folded character takes bit 36 plus its value modulo 28. name_char_mask ORs together the
 * bits of a name's folded characters and of every pinyin reading letter.
 */
#include "fuzzy/char_mask.hpp"

#include <array>

#include "fuzzy/fold.hpp"
#include "pinyin/pinyin.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

constexpr unsigned LETTER_BITS = 26;
constexpr unsigned DIGIT_BITS = 10;
constexpr unsigned SHARED_BITS = 64 - LETTER_BITS - DIGIT_BITS;

constexpr CharMask bit_of(char32_t folded) noexcept {
  if (folded >= U'a' && folded <= U'z') return CharMask{1} << (folded - U'a');
  if (folded >= U'0' && folded <= U'9') return CharMask{1} << (LETTER_BITS + (folded - U'0'));
  // Example: '.' (46) gives 46 % 28 = 18, which is bit 54.
  return CharMask{1} << (LETTER_BITS + DIGIT_BITS + folded % SHARED_BITS);
}

}  // namespace

CharMask char_mask_bit(char32_t folded) noexcept {
  return bit_of(folded);
}

CharMask name_char_mask(std::string_view name) {
  // Folds of the bytes below U+0080, looked up once.
  static const std::array<CharMask, 0x80> ASCII_BITS = [] {
    std::array<CharMask, 0x80> bits{};
    // Built on the first call only; every later ASCII byte costs one table look-up.
    for (char32_t ch = 0; ch < 0x80; ++ch) bits[ch] = bit_of(fold_char(ch));
    return bits;
  }();
  CharMask mask = 0;
  std::size_t byte = 0;
  while (byte < name.size()) {
    const auto lead = static_cast<unsigned char>(name[byte]);
    if (lead < 0x80) {
      mask |= ASCII_BITS[lead];
      ++byte;
      continue;
    }
    // next_char decodes one character and moves `byte` past it.
    const char32_t ch = next_char(name, byte);
    mask |= bit_of(fold_char(ch));
    // Reading letters are folded too, since a query character may be consumed through a reading.
    if (const auto readings = pinyin_readings(ch)) {
      for (std::string_view reading : *readings) {
        for (std::size_t at = 0; at < reading.size();)
          mask |= bit_of(fold_char(next_char(reading, at)));
      }
    }
  }
  return mask;
}

}  // namespace korvane
