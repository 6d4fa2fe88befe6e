/*
 * Tests the pinyin lookup from a code point to its stored readings. Each key has a PINYIN_MAP
 * entry of offset and count, found at the code point minus PINYIN_FIRST_KEY. That entry picks a
 * run of string views in the constant PINYIN_SYLLABLES table, and pinyin_readings returns that run
 * as an optional range. The cases check chosen characters' readings and their order, and code
 * points with no entry. They also check that the entries tile the syllable table in key order, and
 * that the table's strings are exactly a written syllable list plus the empty string.
 * pinyin_entry_readings is tested apart on a small table, including its stop when an entry reaches
 * past the table's end.
 */
#include "pinyin/pinyin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Turns the optional range into owned strings. A character with no entry gives an empty vector,
// while the compatibility ideographs give one empty string, so the two cases stay apart.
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
  // Each list is compared whole and in stored order, so any reordering or extra reading fails the
  // case.
  const Case cases[] = {
      {U'\u957F', {"zhang", "chang"}},              // 长: not alphabetical
      {U'\u9577', {"zhang", "chang"}},              // 長
      {U'\u8457', {"zhe", "zhu", "zhao", "zhuo"}},  // 著
      {U'\u7F2A', {"mou", "miao", "miu", "mu"}},    // 缪
      {U'\u7E46', {"mou", "miao", "miu", "mu"}},    // 繆
      {U'\u5FD2', {"te", "tei", "tui"}},            // 忒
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
    // The code point is printed in hex so a failing case can be found in the table.
    EXPECT_EQ(readings_of(c.c), c.readings) << std::hex << "U+" << unsigned(c.c);
  }
}

TEST(PinyinReadings, NoneOutsideTheMap) {
  // Latin letters, digits, Hangul syllables, an accented Latin letter and both ends of the code
  // point range must also have no entry.
  const char32_t none[] = {
      U'\u570B',     U'\u5B78', U'\u5011',    U'\u500B', U'\u4F86', U'\u6771',
      U'\u66F8',     U'\u611B', U'\u3007',    U'\u3400',  // 〇 and the first Extension A character
      U'\u39DE',     U'\uF9E8',                           // just outside the key range
      U'\U00014E00',                                      // low 16 bits are the key of 一
      U'\U0001957F',                                      // low 16 bits are the key of 长
      U'a',          U'Z',      U'0',         U'9',      U'\uAC00', U'\uD7A3',
      U'\u00E9',     0,         U'\U0010FFFF'};
  // has_value is checked directly: going through readings_of would not tell no value from an empty
  // range.
  for (char32_t c : none) {
    EXPECT_FALSE(pinyin_readings(c).has_value()) << std::hex << "U+" << unsigned(c);
  }
}

// Characters of GB 2312 that are in neither the General Standard table nor
// the Xiandai Hanyu Cidian's heads: variant forms, and the radical forms.
TEST(PinyinReadings, CoversTheCommonCharacters) {
  struct Case {
    char32_t c;
    std::string first;
  };
  // Only the first reading is checked.
  const Case cases[] = {
      {U'\u5F8C', "hou"},  {U'\u8BF6', "ei"},   {U'\u6371', "ai"},    {U'\u647A', "zhe"},
      {U'\u7B9D', "qian"}, {U'\u9EB4', "qu"},   {U'\u83F8', "yan"},   {U'\u8C18', "zi"},
      {U'\u5785', "long"}, {U'\u4E28', "gun"},  {U'\u4E36', "zhu"},   {U'\u4E3F', "pie"},
      {U'\u4EA0', "tou"},  {U'\u4EBB', "ren"},  {U'\u5182', "jiong"}, {U'\u5196', "mi"},
      {U'\u51AB', "bing"}, {U'\u51F5', "qian"}, {U'\u5202', "dao"},   {U'\u6C35', "shui"},
      {U'\u624C', "shou"}, {U'\u8279', "cao"},
  };
  for (const Case& c : cases) {
    const Readings readings = readings_of(c.c);
    // A character with no entry shows as "(no entry)" in the failure rather than as an empty
    // string.
    EXPECT_EQ(readings.empty() ? "(no entry)" : readings.front(), c.first)
        << std::hex << "U+" << unsigned(c.c);
  }
}

TEST(PinyinReadings, IncludesTheseTraditionalFormsAndExtensionAKeys) {
  for (char32_t c : {U'\u9580', U'\u8A9E', U'\u8A71', U'\u8AAA', U'\u9019', U'\u8ECA', U'\u96FB',
                     U'\u9F8D', U'\u81FA'}) {
    // Each of these traditional forms must have at least one reading.
    EXPECT_FALSE(readings_of(c).empty()) << std::hex << "U+" << unsigned(c);
  }
  for (char32_t c :
       {U'\u39DF', U'\u3A73', U'\u3B4E', U'\u3CE0', U'\u4056', U'\u4337', U'\u44D6', U'\u4723',
        U'\u4729', U'\u477C', U'\u478D', U'\u4947', U'\u497A', U'\u4982', U'\u4983', U'\u4986',
        U'\u499F', U'\u49B6', U'\u4C9F', U'\u4CA0', U'\u4CA1', U'\u4CA3', U'\u4D13', U'\u4D14',
        U'\u4D15', U'\u4D16', U'\u4D17', U'\u4D18', U'\u4D19', U'\u4DAE'}) {
    // Each of these Extension A keys has exactly one reading.
    EXPECT_EQ(readings_of(c).size(), 1u) << std::hex << "U+" << unsigned(c);
  }
}

TEST(PinyinReadings, ReturnsViewsOfTheConstantStrings) {
  const auto readings = pinyin_readings(U'\u8457');
  ASSERT_TRUE(readings.has_value());
  // The returned range's elements must lie inside the PINYIN_SYLLABLES array itself, so the lookup
  // hands back the table's own entries.
  EXPECT_GE(readings->data(), PINYIN_SYLLABLES);
  EXPECT_LE(readings->data() + readings->size(), PINYIN_SYLLABLES + PINYIN_SYLLABLE_COUNT);
}

// Besides the three readings with non-ASCII letters, a written syllable is 1 to 6 lowercase ASCII
// letters. A 'v' may appear only in "lv" and "nv", and the bare nasals m, n, ng, hm and hng are
// refused. For example "zhuang" passes at 6 letters, while "lve" fails because its v is outside lv
// and nv.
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
  // `next` is the offset the next non-empty entry must start at. After the walk it is the count of
  // strings used.
  std::size_t next = 0;
  std::size_t keys = 0;
  char32_t first = 0;
  char32_t last = 0;
  // Every code in the key range is visited; a count of 0 marks a gap with no character and is
  // skipped.
  for (char32_t c = PINYIN_FIRST_KEY; c <= PINYIN_LAST_KEY; ++c) {
    const PinyinEntry e = PINYIN_MAP[c - PINYIN_FIRST_KEY];
    if (e.count == 0) continue;
    ++keys;
    // 0 can mean "none yet" because 0 has no entry.
    if (first == 0) first = c;
    last = c;
    // This is an ASSERT because after one misplaced offset every later entry would fail too.
    ASSERT_EQ(e.offset, next) << std::hex << unsigned(c);
    next += e.count;
    // The dereference relies on an entry with a nonzero count always giving a value.
    const auto readings = *pinyin_readings(c);
    const std::set<std::string_view> distinct(readings.begin(), readings.end());
    // No character may list the same reading twice.
    EXPECT_EQ(distinct.size(), readings.size()) << std::hex << unsigned(c);
    for (std::string_view r : readings) {
      if (r.empty()) {
        // An empty reading is allowed only as the single reading of the two compatibility
        // ideographs.
        EXPECT_TRUE((c == 0xF995 || c == 0xF9E7) && e.count == 1) << std::hex << unsigned(c);
      } else {
        EXPECT_TRUE(is_written_syllable(r)) << std::hex << unsigned(c) << " " << r;
      }
    }
  }
  // Together these checks show the walk covered the whole table, and that the header's counts and
  // bounds agree with the map.
  EXPECT_EQ(next, PINYIN_SYLLABLE_COUNT);
  EXPECT_EQ(keys, PINYIN_KEY_COUNT);
  EXPECT_EQ(first, PINYIN_FIRST_KEY);
  EXPECT_EQ(last, PINYIN_LAST_KEY);
}

// Every syllable of the written list is some character's reading, and no
// other string is.
TEST(PinyinMap, UsesEverySyllableOfTheList) {
  const std::string_view list =
      "a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai "
      "can cang cao ce cen ceng cha chai chan chang chao che chen cheng chi chong chou chu "
      "chuai chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de "
      "dei deng di dia dian diao die ding diu dong dou du duan dui dun duo e ei en er fa fan "
      "fang fei fen feng fiao fo fou fu ga gai gan gang gao ge gei gen geng gong gou gu gua "
      "guai guan guang gui gun guo ha hai han hang hao he hei hen heng hong hou hu hua huai "
      "huan huang hui hun huo ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun ka "
      "kai kan kang kao ke kei ken keng kong kou ku kua kuai kuan kuang kui kun kuo la lai lan "
      "lang lao le lei leng li lia lian liang liao lie lin ling liu long lou lu luan lun luo lv "
      "l\u00FCe ma mai man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu na "
      "nai nan nang nao ne nei nen neng ni nian niang niao nie nin ning niu nong nou nu nuan "
      "nuo nv n\u00FCe o ou pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou "
      "pu qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun ran rang rao re ren "
      "reng ri rong rou ru ruan rui run ruo sa sai san sang sao se sen seng sha shai shan shang "
      "shao she shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou "
      "su suan sui sun suo ta tai tan tang tao te tei teng ti tian tiao tie ting tong tou tu "
      "tuan tui tun tuo wa wai wan wang wei wen weng wo wu xi xia xian xiang xiao xie xin xing "
      "xiong xiu xu xuan xue xun ya yan yang yao ye yi yin ying yo yong you yu yuan yue yun za "
      "zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhen zheng zhi zhong zhou "
      "zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo \u0144";
  std::set<std::string_view> expected{""};  // the reading of the compatibility ideographs
  for (std::size_t at = 0; at < list.size();) {
    // find gives npos for the last syllable; clipping it to the size takes that syllable and moves
    // `at` past the end, which ends the loop.
    const std::size_t end = std::min(list.find(' ', at), list.size());
    expected.insert(list.substr(at, end - at));
    at = end + 1;
  }
  // 408 is the list's syllables plus the empty string, so a lost space or a repeated syllable in
  // the list itself is caught here.
  ASSERT_EQ(expected.size(), 408u);
  // The set collapses strings shared by several characters, so the comparison is about which
  // strings occur, not how often.
  const std::set<std::string_view> used(PINYIN_SYLLABLES, PINYIN_SYLLABLES + PINYIN_SYLLABLE_COUNT);
  EXPECT_EQ(used, expected);
}

TEST(PinyinEntryReadings, ChecksTheEntryAgainstTheTableWithoutWrapAround) {
  // A three-string table lets the bounds check be tried without the real table.
  const std::string_view table[] = {"a", "b", "c"};
  // A count of 0 gives no value.
  EXPECT_FALSE(pinyin_entry_readings({0, 0}, table).has_value());
  // Offset 1 plus count 2 ends exactly at the table's size 3, so it is accepted and gives "b",
  // "c".
  const auto two = pinyin_entry_readings({1, 2}, table);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ((std::vector<std::string_view>(two->begin(), two->end())),
            (std::vector<std::string_view>{"b", "c"}));
  // Offset 1 plus count 3 is 4, one past the table's size.
  EXPECT_DEATH(pinyin_entry_readings({1, 3}, table),
               "pinyin map entry reaches past the syllable table");
  // 0xFFFF + 2 is 1 in 16 bits, which a narrow sum would let through.
  EXPECT_DEATH(pinyin_entry_readings({0xFFFF, 2}, table),
               "pinyin map entry reaches past the syllable table");
}

}  // namespace
}  // namespace korvane
