#include "subtree_summaries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

using ::testing::IsEmpty;

// A folder with eight entries below it gets a summary: the last id of its
// subtree and the bits of the names in it, not its own; smaller subtrees get
// none. A database out of pre-order, or without a root, has none.
TEST(SubtreeSummaries, SummarizeTheSubtreesOfAPreOrderDatabase) {
  FileDb db;
  EXPECT_THAT(SubtreeSummaries(db).all(), IsEmpty());
  db.add_root(0, "root");
  db.add_file(2, 0, "top", true);
  for (FileId id = 3; id < 9; ++id) db.add_file(id, 2, "a", false);
  db.add_file(9, 2, "sub", true);
  db.add_file(10, 9, "\xC3\x89", false);  // É
  db.add_file(11, 0, "z", false);
  const SubtreeSummaries summaries(db);
  const CharMask below_top = name_char_mask("asub\xC3\x89") | char_mask_bit(PATH_SEPARATOR);
  ASSERT_EQ(summaries.all().size(), 2u);
  EXPECT_EQ(summaries.all()[0].folder, 0u);
  EXPECT_EQ(summaries.all()[0].last, 11u);
  EXPECT_EQ(summaries.all()[0].chars, below_top | name_char_mask("topz"));
  EXPECT_EQ(summaries.all()[1].folder, 2u);
  EXPECT_EQ(summaries.all()[1].last, 10u);
  EXPECT_EQ(summaries.all()[1].chars, below_top);
  EXPECT_NE(below_top & char_mask_bit(U'e'), 0u);
  EXPECT_EQ(below_top & char_mask_bit(U'z'), 0u);

  db.add_file(12, 2, "late", false);  // in top, after an entry outside it
  EXPECT_THAT(SubtreeSummaries(db).all(), IsEmpty());
}

}  // namespace
}  // namespace korvane
