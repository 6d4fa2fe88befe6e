/*
 * Tests the UTF-8 helpers: decoding, character counting, encoding with append_utf8, validation and
 * sanitizing. Round trips check that append_utf8 and decode_utf8 agree at every length boundary.
 * The sanitize cases pin down how many replacement characters each kind of bad input yields.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(Utf8, DecodesEveryLength) {
  // The input has one character of each encoded length from one to four bytes, so ten bytes decode
  // to four code points and char_count gives 4, not the byte count.
  EXPECT_EQ(decode_utf8("a\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80"),
            (std::vector<char32_t>{U'a', U'\u00E9', U'\u4E00', U'\U0001F600'}));
  EXPECT_EQ(char_count("a\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80"), 4u);
}

TEST(Utf8, RoundTripsThroughAppend) {
  std::string out;
  // The values sit on both sides of each length change: U+7F and U+80 for 1 to 2 bytes, U+7FF and
  // U+800 for 2 to 3, U+FFFF and U+10000 for 3 to 4, plus the top code point U+10FFFF.
  for (char32_t ch :
       {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    append_utf8(out, ch);
  }
  EXPECT_TRUE(is_valid_utf8(out));
  EXPECT_EQ(decode_utf8(out), (std::vector<char32_t>{U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800',
                                                     U'\uFFFF', U'\U00010000', U'\U0010FFFF'}));
}

// One U+FFFD per maximal invalid subpart, as browsers and ICU do.
TEST(Utf8, SanitizesInvalidSequences) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},  // truncated at the end
      {"\xE4\xB8"
       "x",
       "\xEF\xBF\xBD"
       "x"},                                                     // truncated 3-byte, one U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: two
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_utf8(c.in), c.out) << c.in;
    EXPECT_TRUE(is_valid_utf8(sanitize_utf8(c.in)));
    // The input is valid exactly when sanitizing leaves it unchanged, which here holds only for
    // the plain case.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

}  // namespace
}  // namespace korvane
