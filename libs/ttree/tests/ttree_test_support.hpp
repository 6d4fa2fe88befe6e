#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ttree.hpp"

namespace korvane::ttree_test {

// A tree small enough that a few dozen items exercise every overflow,
// rotation and refill.
using TinyTree = TTree<int, 7, 5>;

// A node holding `items` above the given subtrees, its height set from theirs.
inline TinyTree tiny(std::vector<int> items, TinyTree left = {}, TinyTree right = {}) {
  TinyTree slot = TinyTree::new_tree();
  auto& node = *const_cast<TinyTree::Node*>(slot.node());
  node.height = static_cast<std::int16_t>(std::max(left.height(), right.height()) + 1);
  node.data.insert(node.data.end(), items.begin(), items.end());
  node.left = std::move(left);
  node.right = std::move(right);
  return slot;
}

// Write access to a node, for building trees that insertion would never make.
template <typename Tree>
typename Tree::Node& mut(const Tree& slot) {
  return *const_cast<typename Tree::Node*>(slot.node());
}

template <typename T, std::size_t Max, std::size_t Min>
void append_in_order(const TTree<T, Max, Min>& slot, std::vector<T>& out) {
  if (slot.node() == nullptr) return;
  append_in_order(slot.node()->left, out);
  out.insert(out.end(), slot.node()->data.begin(), slot.node()->data.end());
  append_in_order(slot.node()->right, out);
}

template <typename T, std::size_t Max, std::size_t Min>
std::vector<T> in_order(const TTree<T, Max, Min>& tree) {
  std::vector<T> out;
  append_in_order(tree, out);
  return out;
}

// The shape of an int tree: a leaf as "first..last" (or one number), an inner
// node as "(left first..last right)" with "-" for a missing child.
template <std::size_t Max, std::size_t Min>
std::string describe(const TTree<int, Max, Min>& slot) {
  const auto* n = slot.node();
  if (n == nullptr) return "-";
  std::string items = n->data.empty() ? "{}" : std::to_string(n->data.front());
  if (n->data.size() > 1) items += ".." + std::to_string(n->data.back());
  if (slot.is_leaf()) return items;
  return "(" + describe(n->left) + " " + items + " " + describe(n->right) + ")";
}

}  // namespace korvane::ttree_test
