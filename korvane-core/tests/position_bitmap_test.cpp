/*
 * Tests PositionBitmap, which records matched positions. It keeps a bit for each position from 0
 * to 255, a count of those bits, and first and last over every added position, even past 255. The
 * helpers build a bitmap by adding positions and read back its set bits through iter(). The cases
 * cover add, copying, to_flags and its stop on a length too short, debug_string, and the stream
 * operator, which halts at the first failed write.
 */
#include "fuzzy/position_bitmap.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace korvane {
namespace {

std::vector<std::uint64_t> set_positions(const PositionBitmap& bitmap) {
  std::vector<std::uint64_t> out;
  // iter yields only set bits, in increasing order; adding 5 then 2 still reads back 2, 5.
  for (std::uint64_t p : bitmap.iter()) out.push_back(p);
  return out;
}

PositionBitmap bitmap_of(std::initializer_list<std::uint64_t> adds) {
  PositionBitmap bitmap;
  for (std::uint64_t p : adds) bitmap.add(p);
  return bitmap;
}

TEST(PositionBitmap, AddTracksCountFirstLastAndText) {
  struct Case {
    std::vector<std::uint64_t> adds;
    std::uint64_t count;
    std::optional<std::uint64_t> first, last;
    std::string text;
    std::vector<std::uint64_t> iterated;
  };
  // debug_string has last + 1 characters, with '*' where a bit is set: adding 5 and 2 gives
  // "__*__*".
  const Case cases[] = {
      {{}, 0, std::nullopt, std::nullopt, "", {}},
      {{3, 3}, 1, 3, 3, "___*", {3}},  // a repeated position changes nothing
      {{5, 2}, 2, 2, 5, "__*__*", {2, 5}},
      // Beyond the 256 bits a position moves only first and last.
      {{300}, 0, 300, 300, std::string(301, '_'), {}},
      {{256, 1}, 1, 1, 256, "_*" + std::string(255, '_'), {1}},
      {{255}, 1, 255, 255, std::string(255, '_') + "*", {255}},
      // Word boundaries of the bit array.
      {{0, 63, 64, 127, 128, 200},
       6,
       0,
       200,
       [] {
         // There are 201 characters, one for each position up to the last, 200.
         std::string text(201, '_');
         for (std::size_t p : {0, 63, 64, 127, 128, 200}) text[p] = '*';
         return text;
       }(),
       {0, 63, 64, 127, 128, 200}},
  };
  for (const Case& c : cases) {
    PositionBitmap bitmap;
    for (std::uint64_t p : c.adds) bitmap.add(p);
    SCOPED_TRACE(::testing::PrintToString(c.adds));
    EXPECT_EQ(bitmap.count, c.count);
    EXPECT_EQ(bitmap.first, c.first);
    EXPECT_EQ(bitmap.last, c.last);
    EXPECT_EQ(bitmap.debug_string(), c.text);
    EXPECT_EQ(set_positions(bitmap), c.iterated);
  }
}

TEST(PositionBitmap, CopyLeavesTheSourceAlone) {
  const PositionBitmap source = bitmap_of({1});
  PositionBitmap copy = source;
  // Adding to the copy must not show in the source, so the bits are held by value.
  copy.add(4);
  EXPECT_EQ(set_positions(source), std::vector<std::uint64_t>{1});
  EXPECT_EQ(set_positions(copy), (std::vector<std::uint64_t>{1, 4}));
}

TEST(PositionBitmap, ToFlags) {
  EXPECT_EQ(PositionBitmap{}.to_flags(4), std::vector<bool>(4, false));
  EXPECT_EQ(bitmap_of({0, 3}).to_flags(5), (std::vector<bool>{true, false, false, true, false}));
  // A position past 255 is never flagged, even when it lies inside the length.
  EXPECT_EQ(bitmap_of({1, 300}).to_flags(302), [] {
    std::vector<bool> flags(302, false);
    flags[1] = true;
    return flags;
  }());
}

TEST(PositionBitmapDeathTest, ToFlagsShorterThanASetPositionStops) {
  // A length of 3 covers positions 0 to 2 only, leaving set position 3 with no place.
  EXPECT_DEATH(bitmap_of({3}).to_flags(3), "position bitmap holds a position beyond its path");
}

// A sink that takes `room` characters and then refuses every further one.
class ShortBuffer : public std::streambuf {
 public:
  // `room` is how many characters are accepted before every write is refused.
  explicit ShortBuffer(std::size_t room) : room_(room) {}
  std::string written;
  std::size_t attempts = 0;

 protected:
  // With no put area set, each character reaches overflow, so `attempts` counts every write tried,
  // the refused ones included.
  int_type overflow(int_type ch) override {
    ++attempts;
    // Returning eof reports the write as failed, which the test expects to leave the stream bad.
    if (written.size() == room_) return traits_type::eof();
    written += traits_type::to_char_type(ch);
    return ch;
  }

 private:
  std::size_t room_;
};

TEST(PositionBitmap, StreamStopsAtTheFirstFailedWrite) {
  std::ostringstream out;
  out << bitmap_of({0, 2});
  EXPECT_EQ(out.str(), "*_*");

  ShortBuffer buffer(2);
  std::ostream sink(&buffer);
  // The bitmap {0, 5} would write six characters; the first two fit and the third is refused.
  sink << bitmap_of({0, 5});
  EXPECT_TRUE(sink.bad());
  EXPECT_EQ(buffer.written, "*_");
  EXPECT_EQ(buffer.attempts, 3u);  // nothing is tried after the failed write
}

}  // namespace
}  // namespace korvane
