/*
 * Checks TTree's point search and range collection against std::set and std::map models on small
 * trees, where TinyTree and TTree<Link, 7, 5> force many nodes. A query is a lambda that returns
 * an item's three-way order against the target. Search gives an optional pair whose first member
 * points at a node and whose second indexes that node's data. collect_range appends spans that
 * view node storage to the caller's vector, one span per node holding part of the range. Trees are
 * built with insert(item, false), then checked through check(), is_leaf(), height() and a
 * recursive walk over the nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <compare>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ttree.hpp"
#include "ttree_test_support.hpp"

namespace korvane {
namespace {

// The lambda orders the item against the key, so `less` means the item sits before the target and
// the walk moves right.
auto at_key(int key) {
  return [key](int item) { return item <=> key; };
}

TEST(TTreeSearch, EmptyTreesFindNothing) {
  EXPECT_FALSE(TTree<int>().search(at_key(0)));
  EXPECT_FALSE(TTree<int>::new_tree().search(at_key(0)));
}

TEST(TTreeSearch, AgreesWithASetForPresentAbsentAndBoundaryKeys) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 400);
    auto tree = ttree_test::TinyTree::new_tree();
    std::set<int> model;
    for (int i = 0; i < 300; ++i) {
      // Keys are the even numbers 0..800, so each odd key between them is absent.
      const int key = 2 * pick(random);  // odd keys stay absent
      tree.insert(key, false);
      model.insert(key);
    }
    // The scan runs two past each end, so absent keys below and above every stored key are also
    // checked.
    for (int key = *model.begin() - 2; key <= *model.rbegin() + 2; ++key) {
      const auto found = tree.search(at_key(key));
      ASSERT_EQ(found.has_value(), model.contains(key)) << key;
      if (found) {
        EXPECT_EQ(found->first->data[found->second], key);
      }
    }
  }
}

// The defaulted `<=>` compares `parent` first and then `child`, so each parent's links lie
// together, sorted by child.
struct Link {
  std::uint32_t parent;
  std::uint32_t child;
  std::strong_ordering operator<=>(const Link&) const = default;
};

auto of_parent(std::uint32_t parent) {
  return [parent](const Link& link) { return link.parent <=> parent; };
}

template <typename Tree>
std::vector<std::uint32_t> children_of(const Tree& tree, std::uint32_t parent,
                                       std::size_t* runs = nullptr) {
  // Spans arrive in tree order, so flattening them in sequence gives the children in ascending
  // child order.
  std::vector<std::span<const Link>> out;
  tree.collect_range(of_parent(parent), out);
  std::vector<std::uint32_t> children;
  for (const auto& run : out) {
    for (const Link& link : run) children.push_back(link.child);
  }
  if (runs != nullptr) *runs = out.size();
  return children;
}

TEST(TTreeCollectRange, AgreesWithAModelForEveryParent) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    // Children numbered in visiting order, each under a random earlier folder.
    std::mt19937 random(seed);
    auto tree = TTree<Link, 7, 5>::new_tree();
    std::map<std::uint32_t, std::vector<std::uint32_t>> model;
    for (std::uint32_t child = 1; child <= 400; ++child) {
      // Parents are even values 0..40; the check below runs to 43, covering odd parents and
      // parents past the largest.
      const std::uint32_t parent = 2 * std::uniform_int_distribution<std::uint32_t>(0, 20)(random);
      tree.insert({parent, child}, false);
      model[parent].push_back(child);
    }
    for (std::uint32_t parent = 0; parent <= 43; ++parent) {  // odd parents have no links
      SCOPED_TRACE(parent);
      // Children were inserted in ascending order, so each model vector already matches the tree's
      // sorted order.
      EXPECT_EQ(children_of(tree, parent), model[parent]);
    }
  }
}

TEST(TTreeCollectRange, GivesOneRunPerNodeHoldingTheRange) {
  auto tree = TTree<Link>::new_tree();
  for (std::uint32_t parent : {1, 2, 3}) {
    for (std::uint32_t child = 0; child < 100; ++child) tree.insert({parent, child}, false);
  }
  // All 300 links still fit in the root, so parent 2's run cannot be split and must come back as
  // one span.
  ASSERT_TRUE(tree.is_leaf());
  std::size_t runs = 0;
  EXPECT_EQ(children_of(tree, 2, &runs).size(), 100u);
  EXPECT_EQ(runs, 1u);

  for (std::uint32_t child = 0; child < 3000; ++child) tree.insert({4, child}, false);
  tree.check();
  std::vector<std::uint32_t> expected(3000);
  for (std::uint32_t i = 0; i < 3000; ++i) expected[i] = i;
  EXPECT_EQ(children_of(tree, 4, &runs), expected);
  // After 3000 more links, parent 4's range spans several nodes, and each node yields its own
  // span.
  EXPECT_GE(runs, 6u);

  EXPECT_TRUE(children_of(tree, 0).empty());
  EXPECT_TRUE(children_of(tree, 5).empty());
}

// Calls `visit(slot, depth)` for every node, the root at depth 1.
template <typename Tree, typename Visit>
void for_each_node(const Tree& slot, std::size_t depth, Visit&& visit) {
  // A null node is an empty subtree and is skipped.
  if (slot.node() == nullptr) return;
  visit(slot, depth);
  for_each_node(slot.node()->left, depth + 1, visit);
  for_each_node(slot.node()->right, depth + 1, visit);
}

// For a range strictly inside one node, the walk goes straight down to that
// node: at most two comparisons at each node on the way (first and last
// item), two binary searches in the node itself, and nothing beside the path.
TEST(TTreeCollectRange, RangeInsideOneNodeIsFoundOnThePathToIt) {
  using Tree = ttree_test::TinyTree;
  std::vector<int> items(300);
  for (int i = 0; i < 300; ++i) items[static_cast<std::size_t>(i)] = 2 * i;
  for (const bool ascending_keys : {true, false}) {
    SCOPED_TRACE(ascending_keys ? "ascending" : "shuffled");
    Tree tree = Tree::new_tree();
    if (!ascending_keys) std::shuffle(items.begin(), items.end(), std::mt19937(7));
    for (int item : items) tree.insert(item, false);
    ASSERT_GE(tree.height(), 6);
    for_each_node(tree, 1, [&](const Tree& slot, std::size_t depth) {
      const auto& data = slot.node()->data;
      // At least three items are needed so that dropping the first and last still leaves a range.
      if (data.size() < 3) return;
      // Every item of the node but its first and last one.
      const int low = data[1];
      const int high = data[data.size() - 2];
      SCOPED_TRACE(std::to_string(low) + ".." + std::to_string(high));
      std::size_t comparisons = 0;
      auto inside = [&](int item) {
        ++comparisons;
        if (item < low) return std::strong_ordering::less;
        if (item > high) return std::strong_ordering::greater;
        return std::strong_ordering::equal;
      };
      std::vector<std::span<const int>> out;
      tree.collect_range(inside, out);
      ASSERT_EQ(out.size(), 1u);
      // The span must point into the node itself, starting at its second item.
      EXPECT_EQ(out[0].data(), &data[1]);
      EXPECT_EQ(out[0].size(), data.size() - 2);
      // A binary search over a full node of 7 items takes at most bit_width(7) = 3 comparisons. At
      // depth 3 the bound is therefore 2*3 + 2*3 = 12.
      const std::size_t search = std::bit_width(std::size_t{7});  // a full TinyTree node
      EXPECT_LE(comparisons, 2 * depth + 2 * search);
    });
  }
}

TEST(TTreeCollectRange, AppendsToTheCallersRuns) {
  auto tree = TTree<Link>::new_tree();
  tree.insert({5, 1}, false);
  tree.insert({5, 2}, false);
  const Link earlier[] = {{9, 9}};
  // The span that is already in `out` must survive, which shows that collect_range appends to the
  // vector instead of clearing it.
  std::vector<std::span<const Link>> out = {std::span<const Link>(earlier)};
  tree.collect_range(of_parent(5), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].data(), earlier);
  EXPECT_EQ(out[1].size(), 2u);
  // Two items fit in the root, so the single new span must point at the root's own storage.
  EXPECT_EQ(out[1].data(), tree.node()->data.data());  // a view, not a copy
}

TEST(TTreeCollectRange, EmptyTreesGiveNoRuns) {
  std::vector<std::span<const Link>> out;
  // Both a default-constructed tree and one from new_tree must add nothing to `out`.
  TTree<Link>().collect_range(of_parent(0), out);
  TTree<Link>::new_tree().collect_range(of_parent(0), out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace korvane
