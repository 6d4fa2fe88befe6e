/*
 * Tests the tree's self-check and height measurement. compute_height is tried on empty, new and
 * built trees, and check on valid trees. A table of hand-built TinyTree trees, each breaking one
 * or two invariants, is then matched against check's exact fatal report in a death test. The
 * expected reports show TinyTree's limits: eight items exceed its maximum, and four items under
 * two children fall short of its minimum.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ttree.hpp"
#include "ttree_test_support.hpp"

namespace korvane {
namespace {

using ttree_test::mut;
using ttree_test::tiny;
using ttree_test::TinyTree;

// A pattern that matches `text` and its line feed literally.
std::string exactly(const std::string& text) {
  // Every regex metacharacter is escaped so the report matches as plain text, followed by the line
  // feed that ends it.
  std::string pattern;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "\n";
}

TEST(TTreeComputeHeight, MeasuresTheSubtree) {
  // An empty slot measures 0, and a new tree's single node measures 1 even though it holds no
  // items.
  EXPECT_EQ(TTree<int>::compute_height(TTree<int>()), 0u);
  EXPECT_EQ(TTree<int>::compute_height(TTree<int>::new_tree()), 1u);
  auto tree = TTree<int>::new_tree();
  // 1023 ascending items give the shape (0 1..511 512..1022): a root with two leaves, so height 2.
  for (int i = 0; i <= 1022; ++i) tree.insert(i, false);
  EXPECT_EQ(TTree<int>::compute_height(tree), 2u);
  // Measured, not read from the stored height.
  mut(tree).height = 9;
  EXPECT_EQ(TTree<int>::compute_height(tree), 2u);
}

TEST(TTreeCheck, PassesForAnEmptySlotAndAnInsertedTree) {
  // An empty slot returns at once; a new tree passes only after its node gets an item, as the
  // first broken case shows.
  TTree<int>().check();
  auto tree = TTree<int>::new_tree();
  tree.insert(1, false);
  tree.check();
}

TinyTree with_height(TinyTree tree, std::int16_t height) {
  mut(tree).height = height;
  return tree;
}

struct BrokenCase {
  std::string name;
  TinyTree tree;
  std::string report;
};

TEST(TTreeCheckDeathTest, ReportsTheFirstBrokenInvariantInPreOrder) {
  std::vector<BrokenCase> cases;
  auto add = [&](std::string name, TinyTree tree, std::string report) {
    cases.push_back({std::move(name), std::move(tree), std::move(report)});
  };
  const std::string not_empty = "assertion failed: !n.data.is_empty()";
  const std::string at_most_max = "assertion failed: n.data.len() <= MAX_NODE_ITEMS";
  const std::string at_least_min =
      "assertion failed: self.is_leaf() || self.is_half_leaf() || n.data.len() >= MIN_NODE_ITEMS";
  const std::string balanced = "assertion failed: (n.left.height() - n.right.height()).abs() <= 1";
  add("a new tree's empty node", TinyTree::new_tree(), not_empty);
  add("an empty child", tiny({5}, TinyTree::new_tree()), not_empty);
  add("too many items", tiny({1, 2, 3, 4, 5, 6, 7, 8}), at_most_max);
  add("too many items, also unsorted", tiny({8, 7, 6, 5, 4, 3, 2, 1}), at_most_max);
  add("two children and too few items", tiny({5, 6, 7, 8}, tiny({1}), tiny({9})), at_least_min);
  // The message is the index of the pair's first item: in {1, 3, 2}, index 1 compares 3 with 2 and
  // gets Greater where Less was wanted.
  add("items out of order", tiny({1, 3, 2}),
      "assertion `left == right` failed: 1\n  left: Greater\n right: Less");
  add("equal items", tiny({1, 2, 2}),
      "assertion `left == right` failed: 1\n  left: Equal\n right: Less");
  // Comparing with a child's extreme item carries no index; here 5 <=> 5 gives Equal.
  add("left child reaching into the node", tiny({5, 6}, tiny({4, 5})),
      "assertion `left == right` failed\n  left: Equal\n right: Less");
  add("right child reaching into the node", tiny({5, 6}, {}, tiny({6, 7})),
      "assertion `left == right` failed\n  left: Equal\n right: Greater");
  add("wrong stored height", with_height(tiny({1}), 2),
      "assertion `left == right` failed\n  left: 2\n right: 1");
  // The left chain is two nodes deep and the right side is empty, so the heights differ by two.
  add("unbalanced", tiny({10}, tiny({5}, tiny({1}))), balanced);
  // In pre-order, the root's imbalance is reported before the walk reaches the empty node below
  // it.
  add("unbalanced above an empty node", tiny({10}, tiny({5}, TinyTree::new_tree())), balanced);
  add("a broken right subtree", tiny({5}, {}, tiny({7, 6})),
      "assertion `left == right` failed: 0\n  left: Greater\n right: Less");
  // Two invariants broken at once: only the order of the tests decides.
  add("too few items and out of order", tiny({6, 5}, tiny({1}), tiny({9})), at_least_min);
  // The height test runs before the balance test, so the stored 9 against the measured 3 is
  // reported.
  add("wrong stored height and unbalanced", with_height(tiny({10}, tiny({5}, tiny({1}))), 9),
      "assertion `left == right` failed\n  left: 9\n right: 3");
  // The root passes, because an empty right child is skipped in the order test. Its left child {2,
  // 1} is then checked before the right one, so index 0 fails first.
  add("left subtree before right subtree",
      tiny({10, 11, 12, 13, 14}, tiny({2, 1}), TinyTree::new_tree()),
      "assertion `left == right` failed: 0\n  left: Greater\n right: Less");
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.tree.check(), exactly(c.report));
  }
}

// Both directions fail on a childless node before any refill or pointer move.
TEST(TTreeCheckDeathTest, RotationWithoutTheRisingChildIsAnInternalError) {
  TinyTree tree = tiny({1});
  EXPECT_DEATH(TinyTree::rotate_left(tree),
               exactly("internal error: left rotation without a right child"));
  EXPECT_DEATH(TinyTree::rotate_right(tree),
               exactly("internal error: right rotation without a left child"));
}

}  // namespace
}  // namespace korvane
