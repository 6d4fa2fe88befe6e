#include "fuzzy/position_bitmap.hpp"

#include <bit>
#include <ostream>
#include <sstream>
#include <utility>

#include "fatal.hpp"

namespace korvane {

void PositionBitmap::add(std::uint64_t p) {
  if (contains(p)) return;
  if (!first || *first > p) first = p;
  if (!last || *last < p) last = p;
  if (p < CAPACITY) {
    bits[p / 64] |= std::uint64_t{1} << (p % 64);
    ++count;
  }
}

PositionBitmap::Iterator::Iterator(const PositionBitmap* bitmap, std::uint64_t from)
    : bitmap_(bitmap) {
  seek(from);
}

// Moves to the first set position at or after `from`, or to the end.
void PositionBitmap::Iterator::seek(std::uint64_t from) {
  for (std::uint64_t word = from / 64; word < 4; ++word) {
    std::uint64_t rest = bitmap_->bits[word];
    if (word == from / 64) rest &= ~std::uint64_t{0} << (from % 64);
    if (rest != 0) {
      pos_ = word * 64 + static_cast<std::uint64_t>(std::countr_zero(rest));
      return;
    }
  }
  pos_ = CAPACITY;
}

PositionBitmap::Iterator& PositionBitmap::Iterator::operator++() {
  seek(pos_ + 1);
  return *this;
}

std::vector<bool> PositionBitmap::to_flags(std::size_t n) const {
  std::vector<bool> flags(n, false);
  for (std::uint64_t p : iter()) {
    // A caller that passes the wrong path would otherwise write past the flags.
    if (p >= n) fatal("position bitmap holds a position beyond its path");
    flags[p] = true;
  }
  return flags;
}

std::string PositionBitmap::debug_string() const {
  std::ostringstream out;
  out << *this;
  return std::move(out).str();
}

std::ostream& operator<<(std::ostream& out, const PositionBitmap& bitmap) {
  if (!bitmap.last) return out;
  // Counted so that a last position of 2^64 - 1 still ends the loop.
  for (std::uint64_t p = 0; out; ++p) {
    out.put(bitmap.contains(p) ? '*' : '_');
    if (p == *bitmap.last) break;
  }
  return out;
}

}  // namespace korvane
