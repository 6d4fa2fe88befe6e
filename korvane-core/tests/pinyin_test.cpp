#include "pinyin/pinyin.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace korvane {
namespace {

std::vector<std::string> readings_of(char32_t c) {
  std::vector<std::string> out;
  if (auto readings = pinyin_readings(c)) {
    for (std::string_view r : *readings) out.emplace_back(r);
  }
  return out;
}

using Readings = std::vector<std::string>;

TEST(PinyinReadings, GivesTheStoredReadingsInOrder) {
  struct Case {
    char32_t c;
    Readings readings;
  };
  const Case cases[] = {
      {U'\u957F', {"zhang", "chang"}},              // 长: not alphabetical
      {U'\u9577', {"zhang", "chang"}},              // 長
      {U'\u8457', {"zhe", "zhu", "zhao", "zhuo"}},  // 著
      {U'\u55EF', {"\u0144", "en"}},                // 嗯: syllabic ń first
      {U'\u4E48', {"me", "ma", "yao"}},             // 么
      {U'\u4E50', {"le", "yue"}},                   // 乐
      {U'\u4E86', {"le", "liao"}},                  // 了
      {U'\u5973', {"nv", "ru"}},                    // 女
      {U'\u548C', {"he", "hu", "huo"}},             // 和
      {U'\u963F', {"a", "e"}},                      // 阿
      {U'\u7565', {"l\u00FCe"}},                    // 略
      {U'\u759F', {"n\u00FCe", "yao"}},             // 疟
      {U'\u7EFF', {"lv"}},                          // 绿
      {U'\u884C', {"xing", "hang"}},                // 行
      {U'\u5B66', {"xue"}},                         // 学: ü after x is u
      {U'\u53BB', {"qu"}},                          // 去
      {U'\u5143', {"yuan"}},                        // 元
      {U'\u4E00', {"yi"}},                          // 一
      {U'\u39DF', {"kuai"}},                        // 㧟, the lowest key
      {U'\u9FA4', {"xie"}},                         // 龤
      {U'\u88CF', {"li"}},                          // 裏, unified form
      {U'\uF995', {""}},                            // compatibility ideographs: an entry
      {U'\uF9E7', {""}},                            // with no letters, not their fold's
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readings_of(c.c), c.readings) << std::hex << "U+" << unsigned(c.c);
  }
}

TEST(PinyinReadings, NoneOutsideTheMap) {
  const char32_t none[] = {
      U'\u570B',     U'\u5B78', U'\u5011',    U'\u500B', U'\u4F86', U'\u6771',
      U'\u66F8',     U'\u611B', U'\u3007',    U'\u3400',  // 〇 and the first Extension A character
      U'\u39DE',     U'\uF9E8',                           // just outside the key range
      U'\U00014E00',                                      // low 16 bits are the key of 一
      U'\U0001957F',                                      // low 16 bits are the key of 长
      U'a',          U'Z',      U'0',         U'9',      U'\uAC00', U'\uD7A3',
      U'\u00E9',     0,         U'\U0010FFFF'};
  for (char32_t c : none) {
    EXPECT_FALSE(pinyin_readings(c).has_value()) << std::hex << "U+" << unsigned(c);
  }
}

TEST(PinyinReadings, IncludesTheseTraditionalFormsAndExtensionAKeys) {
  for (char32_t c : {U'\u9580', U'\u8A9E', U'\u8A71', U'\u8AAA', U'\u9019', U'\u8ECA', U'\u96FB',
                     U'\u9F8D', U'\u81FA'}) {
    EXPECT_FALSE(readings_of(c).empty()) << std::hex << "U+" << unsigned(c);
  }
  for (char32_t c :
       {U'\u39DF', U'\u3A73', U'\u3B4E', U'\u3CE0', U'\u4056', U'\u4337', U'\u44D6', U'\u4723',
        U'\u4729', U'\u477C', U'\u478D', U'\u4947', U'\u497A', U'\u4982', U'\u4983', U'\u4986',
        U'\u499F', U'\u49B6', U'\u4C9F', U'\u4CA0', U'\u4CA1', U'\u4CA3', U'\u4D13', U'\u4D14',
        U'\u4D15', U'\u4D16', U'\u4D17', U'\u4D18', U'\u4D19', U'\u4DAE'}) {
    EXPECT_EQ(readings_of(c).size(), 1u) << std::hex << "U+" << unsigned(c);
  }
}

TEST(PinyinReadings, ReturnsViewsOfTheConstantStrings) {
  const auto readings = pinyin_readings(U'\u8457');
  ASSERT_TRUE(readings.has_value());
  EXPECT_GE(readings->data(), PINYIN_SYLLABLES);
  EXPECT_LE(readings->data() + readings->size(), PINYIN_SYLLABLES + PINYIN_SYLLABLE_COUNT);
}

bool is_written_syllable(std::string_view s) {
  if (s == "l\u00FCe" || s == "n\u00FCe" || s == "\u0144") return true;
  if (s.empty() || s.size() > 6) return false;
  for (char ch : s) {
    if (ch < 'a' || ch > 'z') return false;
  }
  if (s.find('v') != std::string_view::npos) return s == "lv" || s == "nv";
  return s != "m" && s != "n" && s != "ng" && s != "hm" && s != "hng";
}

// The readings of all keys follow one another without gap or overlap, in key
// order, from string 0 at the lowest key to the last string at the highest.
TEST(PinyinMap, EntriesTileTheSyllableTable) {
  std::size_t next = 0;
  std::size_t keys = 0;
  char32_t first = 0;
  char32_t last = 0;
  for (char32_t c = PINYIN_FIRST_KEY; c <= PINYIN_LAST_KEY; ++c) {
    const PinyinEntry e = PINYIN_MAP[c - PINYIN_FIRST_KEY];
    if (e.count == 0) continue;
    ++keys;
    if (first == 0) first = c;
    last = c;
    ASSERT_EQ(e.offset, next) << std::hex << unsigned(c);
    next += e.count;
    const auto readings = *pinyin_readings(c);
    const std::set<std::string_view> distinct(readings.begin(), readings.end());
    EXPECT_EQ(distinct.size(), readings.size()) << std::hex << unsigned(c);
    for (std::string_view r : readings) {
      if (r.empty()) {
        EXPECT_TRUE((c == 0xF995 || c == 0xF9E7) && e.count == 1) << std::hex << unsigned(c);
      } else {
        EXPECT_TRUE(is_written_syllable(r)) << std::hex << unsigned(c) << " " << r;
      }
    }
  }
  EXPECT_EQ(next, PINYIN_SYLLABLE_COUNT);
  EXPECT_EQ(keys, PINYIN_KEY_COUNT);
  EXPECT_EQ(first, PINYIN_FIRST_KEY);
  EXPECT_EQ(last, PINYIN_LAST_KEY);
}

TEST(PinyinEntryReadings, ChecksTheEntryAgainstTheTableWithoutWrapAround) {
  const std::string_view table[] = {"a", "b", "c"};
  EXPECT_FALSE(pinyin_entry_readings({0, 0}, table).has_value());
  const auto two = pinyin_entry_readings({1, 2}, table);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ((std::vector<std::string_view>(two->begin(), two->end())),
            (std::vector<std::string_view>{"b", "c"}));
  EXPECT_DEATH(pinyin_entry_readings({1, 3}, table),
               "pinyin map entry reaches past the syllable table");
  // 0xFFFF + 2 is 1 in 16 bits, which a narrow sum would let through.
  EXPECT_DEATH(pinyin_entry_readings({0xFFFF, 2}, table),
               "pinyin map entry reaches past the syllable table");
}

}  // namespace
}  // namespace korvane
