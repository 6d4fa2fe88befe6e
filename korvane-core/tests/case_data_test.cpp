#include "fuzzy/case_data.hpp"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(CaseData, AsciiLettersOnlyBelow0x80) {
  for (char32_t c = 0; c < 0x80; ++c) {
    EXPECT_EQ(is_uppercase(c), c >= U'A' && c <= U'Z') << unsigned(c);
    EXPECT_EQ(is_lowercase(c), c >= U'a' && c <= U'z') << unsigned(c);
  }
}

TEST(CaseData, AnswersAsUnicode14) {
  struct Case {
    char32_t c;
    bool upper;
    bool lower;
  };
  const Case cases[] = {
      {U'\u00C0', true, false},                                 // À
      {U'\u00DF', false, true},                                 // ß
      {U'\u00AA', false, true},                                 // ª: Other_Lowercase
      {U'\u01C5', false, false},                                // ǅ: titlecase is neither
      {U'\u2160', true, false},                                 // Ⅰ: Other_Uppercase
      {U'\u24D0', false, true},                                 // ⓐ
      {U'\u1C90', true, false},                                 // Georgian Mtavruli
      {U'\u0131', false, true},                                 // ı
      {U'\u4E00', false, false},                                // 一
      {U'\uAC00', false, false},                                // 가
      {U'\u0661', false, false},                                // Arabic-Indic digit one
      {U'\u2C2F', true, false},                                 // assigned in 14.0
      {U'\uA7C0', true, false},                                 // assigned in 14.0
      {U'\U0001DF00', false, true},                             // assigned in 14.0
      {U'\U00010570', true, false},                             // Vithkuqi, 14.0
      {U'\U0001D400', true, false},                             // mathematical bold capital A
      {U'\u10FC', false, false},                                // Lowercase only since 15.0
      {U'\uA7F2', false, false},                                // Lowercase only since 15.0
      {U'\uA7F3', false, false},                                // Lowercase only since 15.0
      {U'\uA7F4', false, false},                                // Lowercase only since 15.0
      {U'\uAB69', false, false},                                // Lowercase only since 15.0
      {U'\U0001DF25', false, false},                            // small letter assigned in 15.0
      {U'\U0001E030', false, false},                            // modifier letter assigned in 15.0
      {U'\u0378', false, false},                                // unassigned
      {U'\U0010FFFF', false, false}, {0x110000, false, false},  // not a code point
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_uppercase(c.c), c.upper) << std::hex << "U+" << unsigned(c.c);
    EXPECT_EQ(is_lowercase(c.c), c.lower) << std::hex << "U+" << unsigned(c.c);
  }
}

}  // namespace
}  // namespace korvane
