#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "fatal.hpp"
#include "pinyin/pinyin_table.hpp"

namespace korvane {

// The Han characters with readings lie in U+39DF..U+F9E7; each is keyed by
// its code point as a 16-bit value.
inline constexpr char32_t PINYIN_FIRST_KEY = 0x39DF;
inline constexpr char32_t PINYIN_LAST_KEY = 0xF9E7;

// The toneless readings of all characters back to back: those of one
// character are consecutive and in its stored order (the commonest first),
// and the characters follow one another in code point order. U+F995 and
// U+F9E7 have the empty string as their one reading.
extern const std::string_view PINYIN_SYLLABLES[PINYIN_SYLLABLE_COUNT];

// Where a character's readings stand in PINYIN_SYLLABLES; count 0 means the
// character has no entry. For every entry offset + count <= PINYIN_SYLLABLE_COUNT
// and no two entries overlap.
struct PinyinEntry {
  std::uint16_t offset;
  std::uint16_t count;
};

// The entry of every key, indexed by key - PINYIN_FIRST_KEY.
extern const PinyinEntry PINYIN_MAP[PINYIN_LAST_KEY - PINYIN_FIRST_KEY + 1];

// The readings of `entry` within `syllables`, or none when it has none. An
// entry reaching past the end of `syllables` is a broken invariant and stops
// the process.
inline std::optional<std::span<const std::string_view>> pinyin_entry_readings(
    PinyinEntry entry, std::span<const std::string_view> syllables) noexcept {
  if (entry.count == 0) return std::nullopt;
  // Summed in std::size_t: a 16-bit sum could wrap round and pass.
  if (std::size_t{entry.offset} + entry.count > syllables.size()) {
    fatal("pinyin map entry reaches past the syllable table");
  }
  return syllables.subspan(entry.offset, entry.count);
}

// The toneless pinyin readings of the Han character `c` as a view of
// PINYIN_SYLLABLES, or none. Characters outside U+39DF..U+F9E7 have none and
// never reach the map, so a character above U+FFFF cannot take the entry of
// its low 16 bits. Apply it to the character as it stands, not to its fold:
// a compatibility ideograph has its own entry. Allocates nothing.
inline std::optional<std::span<const std::string_view>> pinyin_readings(char32_t c) noexcept {
  if (c < PINYIN_FIRST_KEY || c > PINYIN_LAST_KEY) return std::nullopt;
  const auto key = static_cast<std::uint16_t>(c);
  return pinyin_entry_readings(PINYIN_MAP[key - PINYIN_FIRST_KEY], PINYIN_SYLLABLES);
}

}  // namespace korvane
