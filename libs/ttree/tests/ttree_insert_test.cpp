/*
 * Tests insertion. It covers exact shapes from ascending and descending fills of full-size nodes,
 * in-place replacement of equal items, the refills that rotations perform, and agreement with
 * std::map after every insertion under many orders. The expected strings show describe's notation:
 * a parenthesised triple is left subtree, node run and right subtree; a..b is a run of consecutive
 * items; and - is an empty child. Built trees are also put through check, and their in-order items
 * are compared with the sorted input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ttree.hpp"
#include "ttree_test_support.hpp"

namespace korvane {
namespace {

using ttree_test::describe;
using ttree_test::in_order;
using ttree_test::tiny;
using ttree_test::TinyTree;

// Both ends are included, so ascending(0, 510) has 511 items.
std::vector<int> ascending(int from, int to) {
  std::vector<int> out(static_cast<std::size_t>(to - from + 1));
  std::iota(out.begin(), out.end(), from);
  return out;
}

// Takes the larger bound first: descending(3, 1) yields 3, 2, 1.
std::vector<int> descending(int from, int to) {
  std::vector<int> out = ascending(to, from);
  std::reverse(out.begin(), out.end());
  return out;
}

template <typename Tree>
Tree build(const std::vector<int>& items) {
  // Starts from new_tree, so the first insertion fills the empty node rather than creating one.
  Tree tree = Tree::new_tree();
  for (int item : items) tree.insert(item, false);
  return tree;
}

struct ShapeCase {
  std::string name;
  std::vector<int> items;
  std::string shape;
  std::int16_t height;
};

TEST(TTreeInsert, BuildsTheExpectedShapes) {
  // With 512 items the 512th overflows the root, and its smallest, 0, goes to a new left leaf. At
  // 1023, 1022 pushes 511 into the full left leaf, which passes 0 down to a new leaf, so the
  // root's left side is two deeper and rotates right.
  const std::vector<ShapeCase> cases = {
      {"one full node", ascending(0, 510), "0..510", 1},
      {"first overflow makes a left leaf", ascending(0, 511), "(0 1..511 -)", 2},
      {"full left leaf", ascending(0, 1021), "(0..510 511..1021 -)", 2},
      {"cascading overflow then right rotation", ascending(0, 1022), "(0 1..511 512..1022)", 2},
      {"descending ends in the same shape", descending(1022, 0), "(0 1..511 512..1022)", 2},
      {"ascending leaves one-item leaves behind", ascending(0, 2046),
       "((0 1..511 512) 513..1023 (1024 1025..1535 1536..2046))", 3},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tree = build<TTree<int>>(c.items);
    tree.check();
    EXPECT_EQ(describe(tree), c.shape);
    EXPECT_EQ(tree.height(), c.height);
    std::vector<int> sorted = c.items;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(in_order(tree), sorted);
  }
}

TEST(TTreeInsert, ItemBelowAFullLeastNodeMovesStraightIntoANewLeftLeaf) {
  auto tree = build<TTree<int>>(ascending(0, 510));
  // -1 lies below the root's front, but the root has no left child, so it enters the root at the
  // front; the overflow then moves it on to a new left leaf.
  tree.insert(-1, false);
  EXPECT_EQ(describe(tree), "(-1 0..510 -)");
}

TEST(TTreeInsert, RefillsTheRisingNodeInARightLeftDoubleRotation) {
  std::vector<int> items = descending(1022, 0);
  const std::vector<int> upper = descending(3022, 2000);
  items.insert(items.end(), upper.begin(), upper.end());
  auto tree = build<TTree<int>>(items);
  tree.check();
  // Inserting 5000 overflows 2512..3022, and 2512 goes to a new left leaf there. The right subtree
  // is then two deeper on its right, with that child's left side taller, so a right-left double
  // rotation runs. {2512} rises alone, and the sinking node gives it its 479 greatest items,
  // 2033..2511, leaving 32.
  EXPECT_EQ(describe(tree.node()->right), "(- 2001..2511 2512..3022)");

  tree.insert(5000, false);
  tree.check();
  const auto& right = *tree.node()->right.node();
  EXPECT_EQ(describe(tree.node()->right), "(2001..2032 2033..2512 2513..5000)");
  EXPECT_EQ(right.data.size(), 480u);
  EXPECT_EQ(right.left.node()->data.size(), 32u);
  EXPECT_EQ(right.right.node()->data.size(), 511u);
  items.push_back(5000);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(in_order(tree), items);
}

TEST(TTreeInsert, AcceptsAnEmptySlotAndANewTree) {
  TTree<int> slot;
  // An empty slot gets a fresh node holding the item, with the default height 1.
  EXPECT_TRUE(slot.insert(7, false));
  EXPECT_EQ(describe(slot), "7");
  EXPECT_EQ(slot.height(), 1);

  auto tree = TTree<int>::new_tree();
  EXPECT_TRUE(tree.insert(7, false));
  EXPECT_EQ(describe(tree), "7");
  tree.check();
}

// An item with a payload that takes no part in the order, like a file entry
// stored under its id.
struct Keyed {
  int key;
  int value;
  std::strong_ordering operator<=>(const Keyed& other) const { return key <=> other.key; }
  bool operator==(const Keyed& other) const { return key == other.key; }
};

using Pairs = std::vector<std::pair<int, int>>;

template <typename Tree>
Pairs contents(const Tree& tree) {
  Pairs out;
  for (const Keyed& item : in_order(tree)) out.emplace_back(item.key, item.value);
  return out;
}

TEST(TTreeInsert, EqualItemIsReplacedOnlyOnRequestAndNothingMoves) {
  auto tree = TTree<Keyed>::new_tree();
  // This builds the shape (0 1..511 512..1022): key 600 sits at index 600 - 512 = 88 of the right
  // leaf, and key 0 is the left leaf's only item.
  for (int key = 0; key <= 1022; ++key) tree.insert({key, 0}, false);
  const auto* root = tree.node();
  const auto* left = root->left.node();
  const auto* right = root->right.node();

  // An equal item leaves the size unchanged, so no overflow or rotation follows, and the node
  // pointers taken above stay valid.
  EXPECT_TRUE(tree.insert({600, 1}, false));
  EXPECT_TRUE(tree.insert({0, 1}, false));
  EXPECT_EQ(right->data[600 - 512].value, 0);
  EXPECT_EQ(left->data[0].value, 0);

  EXPECT_TRUE(tree.insert({600, 2}, true));
  EXPECT_TRUE(tree.insert({0, 2}, true));
  EXPECT_EQ(right->data[600 - 512].value, 2);
  EXPECT_EQ(left->data[0].value, 2);

  // The same nodes, with the same items, in the same places.
  EXPECT_EQ(tree.node(), root);
  EXPECT_EQ(root->left.node(), left);
  EXPECT_EQ(root->right.node(), right);
  EXPECT_EQ(left->data.size(), 1u);
  EXPECT_EQ(root->data.size(), 511u);
  EXPECT_EQ(right->data.size(), 511u);
  tree.check();
}

struct RotationCase {
  std::string name;
  TinyTree tree;
  void (*rotate)(TinyTree&);
  std::string shape;
};

// Insertion alone only ever refills from the sinking node in a left rotation;
// the other refills are reached here by rotating hand-built trees.
TEST(TTreeInsert, RotationsRefillTheRisingNodeWithoutReorderingItems) {
  std::vector<RotationCase> cases;
  // The rising {7} has one item and only a right child, so it needs 4. The sinking six-item node
  // has at least the minimum and gives its greatest 3..6, keeping 1..2.
  cases.push_back({"left, from the sinking node",
                   tiny({1, 2, 3, 4, 5, 6}, {}, tiny({7}, {}, tiny({8, 9}))),
                   &TinyTree::rotate_left, "(1..2 3..7 8..9)"});
  cases.push_back({"left, from the grandchild", tiny({1}, {}, tiny({2}, {}, tiny({3, 4, 5, 6, 7}))),
                   &TinyTree::rotate_left, "(1 2..6 7)"});
  // The sinking node gives items once it holds the minimum, not only above it.
  cases.push_back({"left, from a sinking node holding exactly the minimum",
                   tiny({1, 2, 3, 4, 5}, {}, tiny({6}, {}, tiny({7, 8}))), &TinyTree::rotate_left,
                   "(1 2..6 7..8)"});
  // The sinking node holds 4, below the minimum, so the grandchild {6..10} gives min(4, 5 - 1) = 4
  // items and keeps 10.
  cases.push_back({"left, from the grandchild when the sinking node is one short",
                   tiny({1, 2, 3, 4}, {}, tiny({5}, {}, tiny({6, 7, 8, 9, 10}))),
                   &TinyTree::rotate_left, "(1..4 5..9 10)"});
  cases.push_back({"right, from the grandchild when the sinking node is one short",
                   tiny({10, 11, 12, 13}, tiny({9}, tiny({1, 2, 3, 4, 5}))),
                   &TinyTree::rotate_right, "(1 2..9 10..13)"});
  // The grandchild {3, 4} gives only min(4, 2 - 1) = 1 item, because it always keeps at least one.
  cases.push_back({"left, from a grandchild too small to give all",
                   tiny({1}, {}, tiny({2}, {}, tiny({3, 4}))), &TinyTree::rotate_left,
                   "(1 2..3 4)"});
  cases.push_back({"right, from the sinking node", tiny({10, 11, 12, 13, 14}, tiny({5}, tiny({1}))),
                   &TinyTree::rotate_right, "(1 5..13 14)"});
  cases.push_back({"right, from the grandchild", tiny({10}, tiny({9}, tiny({1, 2, 3, 4, 5}))),
                   &TinyTree::rotate_right, "(1 2..9 10)"});
  // The rising node already holds five items, the minimum here, so it rises unchanged.
  cases.push_back({"no refill for a full rising node",
                   tiny({1}, {}, tiny({2, 3, 4, 5, 6}, {}, tiny({7}))), &TinyTree::rotate_left,
                   "(1 2..6 7)"});
  for (RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> before = in_order(c.tree);
    c.rotate(c.tree);
    EXPECT_EQ(describe(c.tree), c.shape);
    EXPECT_EQ(in_order(c.tree), before);
    EXPECT_EQ(c.tree.height(), static_cast<std::int16_t>(TinyTree::compute_height(c.tree)));
  }
}

struct Order {
  std::string name;
  std::vector<int> keys;
};

std::vector<Order> insertion_orders() {
  std::vector<Order> orders = {{"ascending", ascending(0, 299)},
                               {"descending", descending(299, 0)}};
  std::vector<int> interleaved;
  // The order is 0, 299, 1, 298 and so on; the low != high test keeps a middle key from being
  // added twice when the count is odd.
  for (int low = 0, high = 299; low <= high; ++low, --high) {
    interleaved.push_back(low);
    if (low != high) interleaved.push_back(high);
  }
  orders.push_back({"interleaved", interleaved});
  std::vector<int> runs;  // ascending runs that start below the previous ones
  // Ten runs of 30 keys, starting at 270, 240 and down to 0, so each run lands below everything
  // already stored.
  for (int start = 270; start >= 0; start -= 30) {
    const auto run = ascending(start, start + 29);
    runs.insert(runs.end(), run.begin(), run.end());
  }
  orders.push_back({"descending runs of ascending keys", runs});
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    auto keys = ascending(0, 299);
    std::shuffle(keys.begin(), keys.end(), random);
    orders.push_back({"shuffled, seed " + std::to_string(seed), keys});
    // Many repeats, so that equal items meet at every place in a node.
    std::uniform_int_distribution<int> pick(0, 80);
    // 400 keys drawn from only 81 values, so most insertions meet an equal item.
    std::vector<int> repeats(400);
    for (int& key : repeats) key = pick(random);
    orders.push_back({"repeated keys, seed " + std::to_string(seed), repeats});
  }
  return orders;
}

TEST(TTreeInsert, MatchesAnOrderedMapAfterEveryInsertion) {
  for (const Order& order : insertion_orders()) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(order.name + (replace ? ", replacing" : ", keeping"));
      // Seven-item nodes with a minimum of five make overflows, cascades and rotations happen
      // within a few hundred keys.
      auto tree = TTree<Keyed, 7, 5>::new_tree();
      std::map<int, int> model;
      for (std::size_t i = 0; i < order.keys.size(); ++i) {
        const int key = order.keys[i];
        const int value = static_cast<int>(i);
        ASSERT_TRUE(tree.insert({key, value}, replace));
        // The model mirrors the flag: operator[] overwrites like replace, and try_emplace keeps
        // the first value like a plain insert.
        if (replace) {
          model[key] = value;
        } else {
          model.try_emplace(key, value);
        }
        tree.check();
        ASSERT_EQ(contents(tree), Pairs(model.begin(), model.end()))
            << "after inserting key " << key;
      }
    }
  }
}

TEST(TTreeInsert, FullSizeNodesMatchAnOrderedMap) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pick(0, 40000);
  auto tree = TTree<Keyed>::new_tree();
  std::map<int, int> model;
  // Uses replacing inserts of 30000 random keys from 0..40000 into full-size nodes. check runs
  // after every 5000th insertion, since checking after each one would walk the whole tree each
  // time.
  for (int i = 0; i < 30000; ++i) {
    const int key = pick(random);
    tree.insert({key, i}, true);
    model[key] = i;
    if (i % 5000 == 4999) tree.check();
  }
  EXPECT_EQ(contents(tree), Pairs(model.begin(), model.end()));
}

}  // namespace
}  // namespace korvane
