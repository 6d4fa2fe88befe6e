#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The characters of an entry's full path that a query matched. A position is
// the index of a character (a Unicode scalar value, not a byte) in the full
// path. Only positions 0 to 255 can be marked, so the value has a fixed size
// and copies without allocating; the matcher copies one for every extension it
// tries. A later position still moves `first` and `last`, but is never set.
//
// Invariants: `count` is the number of set bits; `first` and `last` are both
// present exactly when a position was added; every set position lies between
// them.
struct PositionBitmap {
  static constexpr std::uint64_t CAPACITY = 256;

  // Bit i of word w stands for position 64 * w + i.
  std::array<std::uint64_t, 4> bits{};
  std::uint64_t count = 0;
  std::optional<std::uint64_t> first;  // smallest position ever added, above 255 included
  std::optional<std::uint64_t> last;   // largest position ever added, above 255 included

  // Records position `p`. Adding a position that is already set changes nothing.
  void add(std::uint64_t p);

  // Whether position `p` is set.
  bool contains(std::uint64_t p) const {
    return p < CAPACITY && (bits[p / 64] >> (p % 64) & 1) != 0;
  }

  // Forward iterator over the set positions, ascending.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::uint64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::uint64_t*;
    using reference = std::uint64_t;

    Iterator() = default;
    std::uint64_t operator*() const { return pos_; }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& other) const { return pos_ == other.pos_; }

   private:
    friend struct PositionBitmap;
    Iterator(const PositionBitmap* bitmap, std::uint64_t from);
    void seek(std::uint64_t from);

    const PositionBitmap* bitmap_ = nullptr;
    std::uint64_t pos_ = CAPACITY;  // CAPACITY marks the end
  };

  struct Range {
    const PositionBitmap* bitmap;
    Iterator begin() const { return Iterator(bitmap, 0); }
    Iterator end() const { return Iterator(bitmap, CAPACITY); }
  };

  // The set positions, ascending. Reads only `bits`.
  Range iter() const { return Range{this}; }

  // `n` flags, true exactly at the set positions. Every set position must be
  // below `n`: the caller passes the character count of the path whose
  // positions the bitmap holds.
  std::vector<bool> to_flags(std::size_t n) const;

  // The debug text form: nothing for an empty bitmap, else one character per
  // position from 0 to `last`, "*" for a set position and "_" for any other
  // (so an added position above 255 shows as "_").
  std::string debug_string() const;

  friend bool operator==(const PositionBitmap&, const PositionBitmap&) = default;
};

// Writes the debug text form. Writing stops at the first character the stream
// fails to take; the stream's state reports the failure.
std::ostream& operator<<(std::ostream& out, const PositionBitmap& bitmap);

}  // namespace korvane
