/*
 * Tests fold_char and the FOLD_TABLE it reads, covering code points below U+FFFF. Folding
 * lower-cases letters, drops nonspacing marks and follows singleton canonical decompositions. It
 * leaves compatibility forms, stroked letters, Hangul syllables, surrogates and everything beyond
 * the table unchanged. Pinned counts of changed entries make any change to the table fail a test,
 * and the fixed-point test ensures one lookup is always final.
 */
#include "fuzzy/fold.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>

namespace korvane {
namespace {

struct Fold {
  char32_t from;
  char32_t to;
};

// On failure, each check prints the input code point in hex, so a table mismatch can be found
// directly.
void expect_folds(std::initializer_list<Fold> cases) {
  for (const Fold& c : cases) {
    EXPECT_EQ(fold_char(c.from), c.to) << std::hex << "U+" << static_cast<unsigned>(c.from);
  }
}

void expect_stays(std::initializer_list<char32_t> cases) {
  for (char32_t c : cases) EXPECT_EQ(fold_char(c), c) << std::hex << "U+" << unsigned(c);
}

TEST(FoldTable, ChangesExactlyTheExpectedNumberOfEntries) {
  std::size_t changed = 0;
  std::size_t cjk_compatibility = 0;
  // The loop stops at U+FFFE; U+FFFF is covered by the beyond-the-table test below.
  for (char32_t c = 0; c < 0xFFFF; ++c) {
    if (FOLD_TABLE[c] == c) continue;
    ++changed;
    // Counts the changed entries within the CJK compatibility block U+F900 to U+FAFF separately,
    // so a change there is reported on its own.
    if (c >= 0xF900 && c <= 0xFAFF) ++cjk_compatibility;
  }
  EXPECT_EQ(changed, 2234u);
  EXPECT_EQ(cjk_compatibility, 453u);
}

TEST(FoldTable, EveryEntryIsAFixedPointOfTheTable) {
  for (char32_t c = 0; c < 0xFFFF; ++c) {
    const char32_t once = fold_char(c);
    // Each result is below U+FFFF, so it is itself a table index. Folding it again must change
    // nothing, so callers never need a second lookup.
    ASSERT_LT(once, 0xFFFFu) << std::hex << unsigned(c);
    ASSERT_EQ(fold_char(once), once) << std::hex << unsigned(c);
  }
}

TEST(FoldTable, LowerCasesWithoutDecomposing) {
  expect_folds({{U'A', U'a'},
                {U'Z', U'z'},
                {U'\u00D8', U'\u00F8'},
                {U'\u00C6', U'\u00E6'},
                {U'\u0141', U'\u0142'},
                {U'\u1E9E', U'\u00DF'},
                {U'\u01C4', U'\u01C6'},
                {U'\u01C5', U'\u01C6'},
                {U'\u03A3', U'\u03C3'},
                {U'\uFF21', U'\uFF41'},
                {U'\u2160', U'\u2170'},
                {U'\u24B6', U'\u24D0'},
                {U'\u13A0', U'\uAB70'},
                {U'\u1C90', U'\u10D0'}});
}

TEST(FoldTable, DropsNonspacingMarks) {
  // Case and marks go together: U+00C0 folds straight to a, not to U+00E0.
  expect_folds({{U'\u00C0', U'a'},      {U'\u00E1', U'a'},      {U'\u00C9', U'e'},
                {U'\u00E9', U'e'},      {U'\u1E08', U'c'},      {U'\u00FF', U'y'},
                {U'\u0130', U'i'},      {U'\u0419', U'\u0438'}, {U'\u0439', U'\u0438'},
                {U'\u0401', U'\u0435'}, {U'\u0451', U'\u0435'}, {U'\u0386', U'\u03B1'},
                {U'\u03AC', U'\u03B1'}, {U'\u304C', U'\u304B'}, {U'\u30AC', U'\u30AB'},
                {U'\u0622', U'\u0627'}, {U'\u0929', U'\u0928'}, {U'\uFB1D', U'\u05D9'},
                {U'\u212B', U'a'},      {U'\u2260', U'='},      {U'\u226E', U'<'},
                {U'\u2209', U'\u2208'}, {U'\u00F6', U'o'},      {U'\u00F3', U'o'}});
}

TEST(FoldTable, FollowsSingletonDecompositions) {
  // A character whose canonical decomposition is a single code point folds to that code point, for
  // example U+212A to k and U+2126 to U+03C9.
  expect_folds({{U'\uF900', U'\u8C48'},
                {U'\u2126', U'\u03C9'},
                {U'\u212A', U'k'},
                {U'\u037E', U';'},
                {U'\u0387', U'\u00B7'},
                {U'\u2000', U'\u2002'},
                {U'\u2001', U'\u2003'},
                {U'\u2329', U'\u3008'},
                {U'\u232A', U'\u3009'},
                {U'\u0340', U'\u0300'},
                {U'\u0341', U'\u0301'},
                {U'\u0343', U'\u0313'},
                {U'\u0374', U'\u02B9'},
                {U'\u1FBE', U'\u03B9'},
                {U'\u1FEF', U'`'},
                {U'\u1FFD', U'\u00B4'}});
}

TEST(FoldTable, KeepsWhatHasNoQualifyingCanonicalDecomposition) {
  // Compatibility equivalents, letters whose stroke is part of the letter,
  // decompositions with a spacing part, ideographs whose unified form lies
  // outside the BMP, a combining mark standing alone, and the capitals
  // assigned after Unicode 11.0.
  expect_stays({U'\uFB01', U'\u00B2', U'\u2460', U'\uFF76', U'\u00AA', U'\u00BA', U'\u0149',
                U'\u00F8', U'\u0142', U'\u0111', U'\u0127', U'\u0131', U'\u00E6', U'\u00F0',
                U'\u00FE', U'\u00DF', U'\u017F', U'\u00B5', U'\u03C2', U'\u0BCA', U'\u09CB',
                U'\u1B43', U'\uFA6C', U'\uFACF', U'\uFAD7', U'\u0301', U'\u2C2F', U'\uA7BA',
                U'\uA7C4', U'\uA7C5', U'\uA7F5', U'\u1C89', U'\uA7CC', U'\uA7DC', U'\uFFFD',
                U'\uFFFE', U'\uFF41'});
}

TEST(FoldTable, LeavesHangulSyllablesAndSurrogatesAlone) {
  // ASSERT stops at the first failing code point instead of reporting thousands.
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) ASSERT_EQ(fold_char(c), c) << std::hex << unsigned(c);
  for (char32_t c = 0xD800; c <= 0xDFFF; ++c) ASSERT_EQ(fold_char(c), c) << std::hex << unsigned(c);
}

TEST(FoldTable, KeepsOnlySevenLatin1LettersAndSigns) {
  std::u32string kept;
  for (char32_t c = 0xC0; c <= 0xFF; ++c) {
    if (fold_char(c) == c) kept += c;
  }
  // Exactly these seven code points between U+00C0 and U+00FF map to themselves; every other one
  // folds.
  EXPECT_EQ(kept, U"\u00D7\u00DF\u00E6\u00F0\u00F7\u00F8\u00FE");
}

TEST(FoldTable, FoldsGeorgianMtavruliToMkhedruli) {
  for (char32_t c = 0x1C90; c <= 0x1CBF; ++c) {
    if (c == 0x1CBB || c == 0x1CBC) {
      EXPECT_EQ(fold_char(c), c);  // unassigned
    } else {
      // The two blocks line up one to one, for example U+1C91 folds to U+10D1. U+1CBB and U+1CBC
      // are skipped above because they stay.
      EXPECT_EQ(fold_char(c), c - 0x1C90 + 0x10D0) << std::hex << unsigned(c);
    }
  }
}

TEST(FoldChar, LeavesCharactersBeyondTheTableUnchanged) {
  // U+FFFF itself lies outside the table, as do all supplementary-plane characters; none of them
  // change.
  expect_stays({U'\uFFFF', U'\U00010000', U'\U0001D400', U'\U00010400', U'\U0010FFFF'});
}

}  // namespace
}  // namespace korvane
