#include "fuzzy/fuzzy_match.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pinyin/pinyin.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

constexpr std::uint64_t BEFORE_FIRST = std::numeric_limits<std::uint64_t>::max();

// The weight of a one-character match: WEIGHT_TABLE[1] when identical,
// WEIGHT_TABLE[0] when equal after folding.
constexpr double SAME = WEIGHT_TABLE[1];
constexpr double FOLDED = WEIGHT_TABLE[0];

// The filled slots of a list, as (slot, match) pairs.
using Slots = std::vector<std::pair<std::uint64_t, CharMatch>>;

Slots filled(const CharMatchList& list) {
  Slots out;
  for (std::uint64_t k = 0; k < list.size(); ++k) {
    if (list[k]) out.emplace_back(k, *list[k]);
  }
  return out;
}

// ---- Query ----

TEST(Query, KeepsEveryCharacterAndItsFold) {
  const Query blanks(" a b");
  EXPECT_EQ(blanks.char_count, 4u);
  EXPECT_EQ(blanks.text, " a b");

  const Query mixed("A\u00C9\U0001F600z");
  EXPECT_EQ(mixed.chars, (std::vector<char32_t>{U'A', U'\u00C9', U'\U0001F600', U'z'}));
  EXPECT_EQ(mixed.folded_chars, (std::vector<char32_t>{U'a', U'e', U'\U0001F600', U'z'}));
  EXPECT_EQ(mixed.char_count, 4u);

  const Query empty("");
  EXPECT_EQ(empty.char_count, 0u);
  EXPECT_TRUE(empty.chars.empty());
  EXPECT_TRUE(empty.folded_chars.empty());
}

// ---- char_matches ----

// The prefix weight of n letters, n(n + 1) x 0.4 in doubles: 2.4000000000000004 for two.
double prefix_weight(std::uint64_t n) {
  return static_cast<double>(n * (n + 1)) * PINYIN_PREFIX_FACTOR;
}

TEST(CharMatches, SlotsForOneCharacter) {
  struct Case {
    const char* what;
    std::string query;
    char32_t ch;
    std::uint64_t max_reached;
    Slots slots;
  };
  const Case cases[] = {
      {"starts beyond the bound", "banana", U'a', 0, {}},
      {"every a once all starts are allowed",
       "banana",
       U'a',
       5,
       {{2, {1, 2, 2.0, RUN_GAIN}}, {4, {3, 4, 2.0, RUN_GAIN}}, {6, {5, 6, 2.0, RUN_GAIN}}}},
      {"identical", "Ab", U'A', 0, {{1, {0, 1, WEIGHT_TABLE[1], RUN_GAIN}}}},
      {"equal after folding", "Ab", U'a', 0, {{1, {0, 1, WEIGHT_TABLE[0], RUN_GAIN}}}},
      {"accent folded away", "Ab", U'\u00C0', 0, {{1, {0, 1, WEIGHT_TABLE[0], RUN_GAIN}}}},
      {"a Han character matches itself",
       "\u5317",
       U'\u5317',
       0,
       {{1, {0, 1, WEIGHT_TABLE[1], RUN_GAIN}}}},
      // 著 reads zhe, zhu, zhao, zhuo: earlier readings keep their slots.
      {"zhuo",
       "zhuo",
       U'\u8457',
       0,
       {{1, {0, 1, 2.0, 5.0}},
        {2, {0, 2, 6.0, 10.0}},
        {3, {0, 3, 12.0, 15.0}},
        {4, {0, 4, 20.0, 20.0}}}},
      // 长 reads zhang, then chang.
      {"chang",
       "chang",
       U'\u957F',
       0,
       {{1, {0, 1, 2.0, 5.0}},
        {2, {0, 2, 6.0, 10.0}},
        {3, {0, 3, prefix_weight(3), 0.0}},
        {4, {0, 4, prefix_weight(4), 0.0}},
        {5, {0, 5, 30.0, 25.0}}}},
      {"reading letters are compared unfolded", "Chang", U'\u957F', 0, {}},
      // 略 reads lüe: u is not ü.
      {"lue", "lue", U'\u7565', 0, {{1, {0, 1, 2.0, 5.0}}}},
      {"l\u00FCe",
       "l\u00FCe",
       U'\u7565',
       0,
       {{1, {0, 1, 2.0, 5.0}}, {2, {0, 2, prefix_weight(2), 0.0}}, {3, {0, 3, 12.0, 15.0}}}},
      // 嗯 reads ń, then en.
      {"en", "en", U'\u55EF', 0, {{1, {0, 1, 2.0, 5.0}}, {2, {0, 2, 6.0, 10.0}}}},
      // 行 reads xing, then hang; start 1 is allowed with max_reached 1.
      {"xh", "xh", U'\u884C', 1, {{1, {0, 1, 2.0, 5.0}}, {2, {1, 2, 2.0, 5.0}}}},
      // 山 reads shan.
      {"sh initial", "sh", U'\u5C71', 0, {{1, {0, 1, 2.0, 5.0}}, {2, {0, 2, 6.0, 10.0}}}},
      {"sha prefix",
       "sha",
       U'\u5C71',
       0,
       {{1, {0, 1, 2.0, 5.0}}, {2, {0, 2, 6.0, 10.0}}, {3, {0, 3, prefix_weight(3), 0.0}}}},
      // U+F9E7 folds to U+88CF and has only the empty reading.
      {"compatibility ideograph", "\u88CF", U'\uF9E7', 0, {{1, {0, 1, WEIGHT_TABLE[0], RUN_GAIN}}}},
      // Readings are those of the character itself, never of its fold:
      // U+F9E7 folds to 裏 U+88CF (li), U+F900 to 豈 U+8C48, U+F901 to 更
      // U+66F4 (geng); the last two have no entry of their own.
      {"not the reading of the fold", "li", U'\uF9E7', 0, {}},
      {"no entry of its own (U+F900)", "qi", U'\uF900', 0, {}},
      {"no entry of its own (U+F901)", "geng", U'\uF901', 0, {}},
      {"the bound limits starts, not ends",
       "xbei",
       U'\u5317',
       1,
       {{2, {1, 2, 2.0, 5.0}}, {3, {1, 3, prefix_weight(2), 0.0}}, {4, {1, 4, 12.0, 15.0}}}},
      {"no start beyond the query", "b", U'\u5317', BEFORE_FIRST, {{1, {0, 1, 2.0, 5.0}}}},
      // From U+0100 on the bound applies too (Ā folds to a).
      {"beyond the bound from U+0100 on", "ba", U'\u0100', 0, {}},
      {"within the bound from U+0100 on", "ba", U'\u0100', 1, {{2, {1, 2, FOLDED, RUN_GAIN}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Query query(c.query);
    CharMatchList list(3, CharMatch{9, 9, 9.0, 9.0});  // stale contents are discarded
    EXPECT_EQ(char_matches(c.ch, query, c.max_reached, list), !c.slots.empty());
    EXPECT_EQ(list.size(), query.char_count + 1);
    EXPECT_EQ(filled(list), c.slots);
  }
}

TEST(CharMatches, PrefixWeightIsComputedInDoubles) {
  EXPECT_EQ(prefix_weight(2), 2.4000000000000004);
  EXPECT_NE(prefix_weight(2), 2.4);
}

TEST(CharMatches, EmptyQueryHasOneEmptySlot) {
  const Query query("");
  CharMatchList list;
  EXPECT_FALSE(char_matches(U'a', query, 0, list));
  EXPECT_EQ(list.size(), 1u);
  const CharMatchTable table = build_char_table(query);
  ASSERT_EQ(table.size(), 256u);
  for (const CharMatchEntry& entry : table) EXPECT_FALSE(entry.any);
}

TEST(BuildCharTable, AllowsEveryStart) {
  const Query query("banana");
  const CharMatchTable table = build_char_table(query);
  ASSERT_EQ(table.size(), 256u);
  EXPECT_TRUE(table[U'a'].any);
  EXPECT_EQ(table[U'a'].matches,
            (std::vector<CharMatch>{
                {1, 2, 2.0, RUN_GAIN}, {3, 4, 2.0, RUN_GAIN}, {5, 6, 2.0, RUN_GAIN}}));
  EXPECT_FALSE(table[U'z'].any);
  EXPECT_TRUE(table[U'z'].matches.empty());
  EXPECT_TRUE(table[U'\u00E1'].any);  // á folds to a
}

// The table holds the matches there are, not a slot for every query position
// under each of its 256 characters: only z and Z match a query of z's.
TEST(BuildCharTable, HoldsOnlyTheMatchesThereAre) {
  const Query query(std::string(10'000, 'z'));
  const CharMatchTable table = build_char_table(query);
  std::size_t held = 0;
  for (const CharMatchEntry& entry : table) held += entry.matches.size();
  EXPECT_EQ(held, 2 * 10'000u);
  EXPECT_EQ(table[U'Z'].matches.back(), (CharMatch{9'999, 10'000, 1.0, RUN_GAIN}));
}

// The bound is what char_matches can reach: a whole reading, typed as the
// query, consumes exactly its letters, and the longest reading sets the bound.
TEST(MostQueryCharsConsumed, IsTheLongestMatchOfEachCharacter) {
  for (char32_t ch = PINYIN_FIRST_KEY; ch <= PINYIN_LAST_KEY; ++ch) {
    const auto readings = pinyin_readings(ch);
    if (!readings) continue;
    std::uint64_t longest = 0;
    for (std::string_view reading : *readings) {
      const Query query(reading);
      CharMatchList list;
      if (!char_matches(ch, query, 0, list)) continue;
      for (std::uint64_t k = 0; k < list.size(); ++k) {
        if (list[k]) longest = std::max(longest, list[k]->end - list[k]->start);
      }
    }
    ASSERT_EQ(most_query_chars_consumed(ch), std::max<std::uint64_t>(longest, 1))
        << std::hex << static_cast<std::uint32_t>(ch);
  }
  EXPECT_EQ(most_query_chars_consumed(U'\u58EE'), 6u);  // 壮 zhuang
  EXPECT_EQ(most_query_chars_consumed(U'\uF995'), 1u);  // its one reading is empty
  EXPECT_EQ(most_query_chars_consumed(U'\u00E9'), 1u);
  // A name: the sum over its characters, whatever their bytes.
  EXPECT_EQ(most_query_chars_consumed("\u58EEx\u00E9\U0001F600"), 9u);
  EXPECT_EQ(most_query_chars_consumed(""), 0u);
}

// ---- match_component ----

// The separator step between a folder and its children.
constexpr std::string_view STEP = "/";

PositionBitmap positions(std::initializer_list<std::uint64_t> ps) {
  PositionBitmap bitmap;
  for (std::uint64_t p : ps) bitmap.add(p);
  return bitmap;
}

// Matches `names` as one path the way the search walks it: each name but the
// last is a folder, followed by the separator step with its full matches
// cleared; the last name is a file unless `last_is_file` is false.
std::optional<MatchState> match_path(const Query& query, const CharMatchTable& table,
                                     std::vector<std::string_view> names,
                                     bool last_is_file = true) {
  MatchState state(query.char_count, BEFORE_FIRST);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    state = *match_component(names[i], query, state, false, table);
    state = *match_component(STEP, query, state, false, table);
    state.cells.back().clear();
  }
  return match_component(names.back(), query, state, last_is_file, table);
}

std::optional<MatchState> match_path(const Query& query, std::vector<std::string_view> names,
                                     bool last_is_file = true) {
  return match_path(query, build_char_table(query), std::move(names), last_is_file);
}

// The candidates of the full-match cell after matching `name` alone.
std::vector<Candidate> full_matches(std::string_view query, std::string_view name) {
  const std::optional<MatchState> state = match_path(Query(query), {name});
  if (!state) return {};
  const auto candidates = state->cells.back().candidates();
  return {candidates.begin(), candidates.end()};
}

TEST(MatchComponent, ScoresOneComponent) {
  struct Case {
    std::string_view query, name;
    std::vector<Candidate> full;  // the full-match cell, slot 0 first
  };
  const Case cases[] = {
      {"ab",
       "ab",
       {{(FIRST_CHAR_BONUS + SAME) + (RUN_GAIN + SAME) + COMPONENT_PENALTY, 2 * RUN_GAIN,
         positions({0, 1})}}},
      // A separator halves the run; the b after it starts a word.
      {"ab",
       "a_b",
       {{(FIRST_CHAR_BONUS + SAME) + (SEPARATOR_RUN_DECAY * RUN_GAIN) + (SAME + WORD_START_BONUS) +
             COMPONENT_PENALTY,
         SEPARATOR_RUN_DECAY * RUN_GAIN + RUN_GAIN, positions({0, 2})}}},
      {"ab", "a b", {{13.5, 7.5, positions({0, 2})}}},
      {"ab", "a  b", {{13.5, 7.5, positions({0, 3})}}},  // the second blank changes nothing
      // The x leaves the run halved.
      {"ab",
       "a_xb",
       {{(FIRST_CHAR_BONUS + SAME) + (SEPARATOR_RUN_DECAY * RUN_GAIN) + SAME + COMPONENT_PENALTY,
         SEPARATOR_RUN_DECAY * RUN_GAIN + RUN_GAIN, positions({0, 3})}}},
      // The x resets the run, so the b is a plain match.
      {"ab",
       "axb",
       {{((FIRST_CHAR_BONUS + SAME) + PLAIN_MATCH_SCORE) + COMPONENT_PENALTY, RUN_GAIN,
         positions({0, 2})}}},
      // The hyphen has a list and is a separator: it extends the candidate
      // read before the cells are halved.
      {"a-b",
       "a-b",
       {{(FIRST_CHAR_BONUS + SAME) + (RUN_GAIN + SAME + WORD_START_BONUS) +
             (2 * RUN_GAIN + SAME + WORD_START_BONUS) + COMPONENT_PENALTY,
         3 * RUN_GAIN, positions({0, 1, 2})}}},
      {"a", "A", {{FOLDED + FIRST_CHAR_BONUS + COMPONENT_PENALTY, RUN_GAIN, positions({0})}}},
      // The second O keeps the weaker match with the live run.
      {"fo",
       "FOO",
       {{(FOLDED + FIRST_CHAR_BONUS) + (RUN_GAIN + FOLDED) + COMPONENT_PENALTY, 0.0,
         positions({0, 1})},
        {((FOLDED + FIRST_CHAR_BONUS) + PLAIN_MATCH_SCORE) + COMPONENT_PENALTY, RUN_GAIN,
         positions({0, 2})}}},
      // The word-start bonus on the F and on the B; the letters after them
      // have no list and end the runs.
      {"xf",
       "XMLFile",
       {{(FOLDED + FIRST_CHAR_BONUS) + (FOLDED + WORD_START_BONUS) + COMPONENT_PENALTY, 0.0,
         positions({0, 3})}}},
      {"fb",
       "fooBar",
       {{(SAME + FIRST_CHAR_BONUS) + (FOLDED + WORD_START_BONUS) + COMPONENT_PENALTY, 0.0,
         positions({0, 3})}}},
      // The first character has no list, so the a earns neither bonus.
      {"ab",
       "/ab",
       {{((RUN_GAIN + PLAIN_MATCH_SCORE) + SAME) + COMPONENT_PENALTY, 2 * RUN_GAIN,
         positions({1, 2})}}},
      // 北京 reads bei jing: one initial each.
      {"bj",
       "\u5317\u4EAC",
       {{(2.0 + FIRST_CHAR_BONUS) + (RUN_GAIN + 2.0) + COMPONENT_PENALTY, 2 * RUN_GAIN,
         positions({0, 1})}}},
      // Whole readings: bei reaches cell 3 with 12 + 8, jing spans 4 query
      // characters and multiplies the run by 4.
      {"beijing",
       "\u5317\u4EAC",
       {{(4 * 15.0 + (12.0 + FIRST_CHAR_BONUS)) + 20.0 + COMPONENT_PENALTY, 15.0 + 20.0,
         positions({0, 1})}}},
      {"bjing",
       "\u5317\u4EAC",
       {{(4 * RUN_GAIN + (2.0 + FIRST_CHAR_BONUS)) + 20.0 + COMPONENT_PENALTY, RUN_GAIN + 20.0,
         positions({0, 1})}}},
      {"ab", "ba", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.query << " / " << c.name);
    EXPECT_EQ(full_matches(c.query, c.name), c.full);
  }
}

TEST(MatchComponent, FiguresComeOutExactly) {
  struct Case {
    std::string_view query, name;
    double score;
  };
  const Case cases[] = {
      {"ab", "ab", 13.0},
      {"ab", "a_b", 13.5},
      {"ab", "a_xb", 10.5},
      {"ab", "axb", 6.1},
      {"a-b", "a-b", 31.0},
      {"a", "A", 5.0},
      {"xf", "XMLFile", 9.0},
      {"fb", "fooBar", 10.0},
      {"ab", "/ab", 3.0999999999999996},
      {"bj", "\u5317\u4EAC", 13.0},
      {"beijing", "\u5317\u4EAC", 96.0},
      {"bjing", "\u5317\u4EAC", 46.0},
  };
  for (const Case& c : cases) {
    const std::vector<Candidate> full = full_matches(c.query, c.name);
    ASSERT_FALSE(full.empty()) << c.query << " / " << c.name;
    EXPECT_EQ(full[0].score, c.score) << c.query << " / " << c.name;
  }
  const std::vector<Candidate> foo = full_matches("fo", "FOO");
  ASSERT_EQ(foo.size(), 2u);
  EXPECT_EQ(foo[0].score, 11.0);
  EXPECT_EQ(foo[1].score, 5.1);
}

TEST(MatchComponent, StreakCarriesAcrossTheSeparatorStepAtAFifth) {
  const Query query("ab");
  const CharMatchTable table = build_char_table(query);
  const MatchState root =
      *match_component("a", query, MatchState(query.char_count, BEFORE_FIRST), false, table);
  const double root_score = (SAME + FIRST_CHAR_BONUS) + COMPONENT_PENALTY;
  EXPECT_EQ(root.cells[1].candidates()[0], (Candidate{root_score, RUN_GAIN, positions({0})}));

  MatchState step = *match_component(STEP, query, root, false, table);
  EXPECT_EQ(step.pos, 1u);
  ASSERT_EQ(step.cells[1].candidates().size(), 1u);
  EXPECT_EQ(step.cells[1].candidates()[0],
            (Candidate{root_score + COMPONENT_PENALTY, PATH_RUN_CARRY * RUN_GAIN, positions({0})}));
  EXPECT_EQ(step.cells[0].candidates()[0].score, 2 * COMPONENT_PENALTY);
  // A backslash carries the streak just as well; a name that merely holds
  // one further on does not.
  EXPECT_EQ(match_component("\\", query, root, false, table), step);
  EXPECT_EQ(match_component("x\\", query, root, false, table)->cells[1].candidates()[0].run, 0.0);
  step.cells.back().clear();

  const std::optional<MatchState> file = match_component("b", query, step, true, table);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->cells[2].candidates()[0],
            (Candidate{((PATH_RUN_CARRY * RUN_GAIN) + (root_score + COMPONENT_PENALTY)) +
                           (SAME + FIRST_CHAR_BONUS) + COMPONENT_PENALTY,
                       PATH_RUN_CARRY * RUN_GAIN + RUN_GAIN, positions({0, 2})}));
  EXPECT_EQ(file->cells[2].candidates()[0].score, 9.0);
  EXPECT_EQ(match_path(query, {"a", "b"}), file);
}

TEST(MatchComponent, EmptyNames) {
  const Query query("ab");
  const CharMatchTable table = build_char_table(query);
  const MatchState parent =
      *match_component("a", query, MatchState(query.char_count, BEFORE_FIRST), false, table);

  EXPECT_FALSE(match_component("", query, parent, true, table));

  const std::optional<MatchState> folder = match_component("", query, parent, false, table);
  ASSERT_TRUE(folder);
  MatchState expected = parent;
  for (MatchCell& cell : expected.cells) cell.add_to_scores(COMPONENT_PENALTY);
  EXPECT_EQ(*folder, expected);
}

TEST(MatchComponent, FoldersAndTheStepAreNeverDropped) {
  const Query query("ab");
  const CharMatchTable table = build_char_table(query);
  const MatchState fresh(query.char_count, BEFORE_FIRST);
  for (std::string_view name : {"zzz", "b", "/"}) {
    EXPECT_FALSE(match_component(name, query, fresh, true, table)) << name;
    const std::optional<MatchState> folder = match_component(name, query, fresh, false, table);
    ASSERT_TRUE(folder) << name;
    EXPECT_EQ(folder->pos, BEFORE_FIRST + char_count(name));
  }
}

TEST(MatchComponent, LeavesTheParentAlone) {
  const Query query("ab");
  const CharMatchTable table = build_char_table(query);
  const MatchState parent = *match_path(query, {"a"}, false);
  const MatchState copy = parent;
  (void)match_component("ab", query, parent, true, table);
  (void)match_component("\u5317b", query, parent, false, table);
  EXPECT_EQ(parent, copy);
}

// Long inputs: nothing but the running time grows with them, and positions
// past 255 move only the first and last positions of a bitmap.
TEST(MatchComponent, LongQueriesAndNames) {
  std::string long_text;
  for (int i = 0; i < 10'000; ++i) long_text += static_cast<char>('a' + i % 10);
  const Query long_query(long_text);
  ASSERT_EQ(long_query.char_count, 10'000u);

  const CharMatchTable long_table = build_char_table(long_query);
  const std::optional<MatchState> whole = match_path(long_query, long_table, {long_text});
  ASSERT_TRUE(whole);
  ASSERT_FALSE(whole->cells.back().empty());
  const PositionBitmap& matched = whole->cells.back().candidates()[0].positions;
  EXPECT_EQ(matched.count, 256u);
  EXPECT_EQ(matched.first, 0u);
  EXPECT_EQ(matched.last, 9'999u);
  EXPECT_EQ(whole->pos, 9'999u);

  // A short query against a long name, and names of characters above U+FFFF.
  std::string astral;
  for (int i = 0; i < 10'000; ++i) append_utf8(astral, U'\U0001F600');
  const std::string long_a(10'000, 'a');
  struct Case {
    std::string query;
    std::string name;
    bool is_file;
  };
  const Case cases[] = {
      {"ab", long_a, false},
      {"ab", long_a + "b", true},
      {"ab", astral, false},
      {"\U0001F600b", astral, false},
  };
  for (const Case& c : cases) {
    const std::optional<MatchState> state = match_path(Query(c.query), {c.name}, c.is_file);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->pos, BEFORE_FIRST + char_count(c.name));
  }
  for (std::string_view name : {std::string_view(astral), std::string_view(long_a)}) {
    EXPECT_TRUE(match_path(long_query, long_table, {name}, false));
  }
  EXPECT_FALSE(match_path(Query("ab"), {astral}));  // a file that cannot match
}

// ---- quick_reject and is_word_start ----

TEST(QuickReject, NeedsTheRestOfTheQueryInOrder) {
  struct Case {
    std::string_view query;
    std::uint64_t max_reached;
    std::string_view name;
    bool rejected;
  };
  const Case cases[] = {
      {"abc", 1, "xbyc", false},
      {"abc", 1, "cb", true},
      {"abc", 1, "b", true},
      {"abc", 3, "zzc", false},  // clamped to the last query character
      {"abc", 3, "c", false},
      {"abc", 3, "ab", true},
      {"abc", 0, "ABC", false},  // compared folded
      {"abc", 0, "\u00E1bc", false},
      {"abc", 0, "x\u5317", false},  // a character with readings may match through them
      {"abc", 0, "x\u88CF", false},  // so may one whose reading is empty
      {"abc", 0, "x\uF9E7", false},
      {"abc", 0, "x\uF901", true},     // no readings of its own; its fold 更 has some
      {"\u5317x", 0, "\u5317", true},  // 北 matches the next query character: it only advances
      {"\u5317x", 0, "\u5317\u4EAC", false},  // 京 does not, so it may match through a reading
      {"abc", 0, "x\U00014E00", true},        // above U+FFFF: never a reading
  };
  for (const Case& c : cases) {
    const Query query(c.query);
    MatchState parent(query.char_count, BEFORE_FIRST);
    parent.max_reached = c.max_reached;
    EXPECT_EQ(quick_reject(c.name, query, parent), c.rejected) << c.query << " / " << c.name;
  }
}

TEST(IsWordStart, CasesAndSeparators) {
  struct Case {
    char32_t before, ch;
    std::optional<char32_t> after;
    bool starts;
  };
  const Case cases[] = {
      {U'o', U'B', U'a', true},   // fooBar
      {U'L', U'F', U'i', true},   // XMLFile
      {U'X', U'M', U'L', false},  // XMLFile
      {U'2', U'D', std::nullopt, true},
      {U'a', U'_', U'b', true},           // a_b: the separator itself
      {U'_', U'b', std::nullopt, true},   // and what follows it
      {U'F', U'O', U'O', false},          // FOO
      {U'O', U'O', std::nullopt, false},  // a missing character is not lower-case
      {U'a', U'b', U'c', false},
      {U'a', U'/', U'b', false},  // "/" and "\\" are no separators
      {U'\\', U'b', U'c', false},
      {U'\u3010', U'x', std::nullopt, true},
      {U'x', U'\uFF09', std::nullopt, true},
      {U'a', U'\u00C9', U'x', true},  // case beyond ASCII
      {U'\u00C9', U'\u00C9', U'\u00E9', true},
      {U'\u00C9', U'\u00C9', U'X', false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_word_start(c.ch, c.before, c.after), c.starts)
        << std::hex << static_cast<std::uint32_t>(c.before) << " "
        << static_cast<std::uint32_t>(c.ch);
  }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// No match below a folder scores above the bound of the state its children
// start from, nor an ASCII file above the file bound of its folder's state.
// "ABc" meets the file bound exactly: A on the first character, then B as a
// word start right after it.
TEST(ScoreBounds, NoMatchScoresAboveItsBound) {
  struct Case {
    std::string_view query;
    std::vector<std::string_view> folders;  // from the root down
    std::string_view name;
  };
  const std::vector<Case> cases = {
      {"AB", {"r"}, "ABc"},
      {"ab", {"r", "a"}, "b"},
      {"a/b", {"r", "a"}, "b"},
      {"AbC", {"r", "Ab"}, "Cd"},
      {"bj", {"r"}, "\xE5\x8C\x97\xE4\xBA\xAC"},       // 北京
      {"beijing", {"r"}, "\xE5\x8C\x97\xE4\xBA\xAC"},  // 北京
      {"zhb", {"r", "\xE5\xA3\xAE"}, "b"},             // 壮: zh as an initial
      {"usrlibpy", {"", "usr", "lib"}, "py"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const Query query(c.query);
    const CharMatchTable table = build_char_table(query);
    MatchState state(query.char_count, BEFORE_FIRST);
    std::vector<MatchState> below;  // the state each folder's children start from
    for (std::string_view folder : c.folders) {
      state = *match_component(folder, query, state, false, table);
      state = *match_component("/", query, state, false, table);
      state.cells.back().clear();
      below.push_back(state);
    }
    const auto full = match_component(c.name, query, state, false, table);
    ASSERT_TRUE(full && !full->cells.back().empty());
    const double best = full->cells.back().candidates().front().score;
    for (const MatchState& folder : below) EXPECT_LE(best, subtree_score_bound(folder));
    if (is_ascii_name(c.name)) {
      EXPECT_LE(best, ascii_file_score_bound(state));
    }
  }
}

}  // namespace
}  // namespace korvane
