#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "ttree_node.hpp"
#include "ttree_test_support.hpp"

namespace korvane {
namespace {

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
      const int key = 2 * pick(random);  // odd keys stay absent
      tree.insert(key, false);
      model.insert(key);
    }
    for (int key = *model.begin() - 2; key <= *model.rbegin() + 2; ++key) {
      const auto found = tree.search(at_key(key));
      ASSERT_EQ(found.has_value(), model.contains(key)) << key;
      if (found) {
        EXPECT_EQ(found->first->data[found->second], key);
      }
    }
  }
}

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
      const std::uint32_t parent = 2 * std::uniform_int_distribution<std::uint32_t>(0, 20)(random);
      tree.insert({parent, child}, false);
      model[parent].push_back(child);
    }
    for (std::uint32_t parent = 0; parent <= 43; ++parent) {  // odd parents have no links
      SCOPED_TRACE(parent);
      EXPECT_EQ(children_of(tree, parent), model[parent]);
    }
  }
}

TEST(TTreeCollectRange, GivesOneRunPerNodeHoldingTheRange) {
  auto tree = TTree<Link>::new_tree();
  for (std::uint32_t parent : {1, 2, 3}) {
    for (std::uint32_t child = 0; child < 100; ++child) tree.insert({parent, child}, false);
  }
  ASSERT_TRUE(tree.is_leaf());
  std::size_t runs = 0;
  EXPECT_EQ(children_of(tree, 2, &runs).size(), 100u);
  EXPECT_EQ(runs, 1u);

  for (std::uint32_t child = 0; child < 3000; ++child) tree.insert({4, child}, false);
  tree.check();
  std::vector<std::uint32_t> expected(3000);
  for (std::uint32_t i = 0; i < 3000; ++i) expected[i] = i;
  EXPECT_EQ(children_of(tree, 4, &runs), expected);
  EXPECT_GE(runs, 6u);

  EXPECT_TRUE(children_of(tree, 0).empty());
  EXPECT_TRUE(children_of(tree, 5).empty());
}

TEST(TTreeCollectRange, AppendsToTheCallersRuns) {
  auto tree = TTree<Link>::new_tree();
  tree.insert({5, 1}, false);
  tree.insert({5, 2}, false);
  const Link earlier[] = {{9, 9}};
  std::vector<std::span<const Link>> out = {std::span<const Link>(earlier)};
  tree.collect_range(of_parent(5), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].data(), earlier);
  EXPECT_EQ(out[1].size(), 2u);
  EXPECT_EQ(out[1].data(), tree.node()->data.data());  // a view, not a copy
}

TEST(TTreeCollectRange, EmptyTreesGiveNoRuns) {
  std::vector<std::span<const Link>> out;
  TTree<Link>().collect_range(of_parent(0), out);
  TTree<Link>::new_tree().collect_range(of_parent(0), out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace korvane
