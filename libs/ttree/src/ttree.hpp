#pragma once

// A T-tree: a height-balanced (AVL) binary tree whose nodes each hold a sorted
// run of up to MaxItems items in one contiguous array.
//
// Layout of one node:
//
//   data    strictly ascending items, at most MaxItems of them
//   left    subtree of items below data.front()
//   right   subtree of items above data.back()
//   height  height of the subtree rooted here (1 for a node without children)
//
// Items only ever enter through insert(); there is no deletion. Insertion keeps
// these invariants, which check() verifies:
//   - every node holds between 1 and MaxItems items, strictly ascending (a new
//     tree's single node is empty until its first insertion);
//   - a node with two children holds at least MinItems items (and, because
//     insertion is the only change, so does a node with one child);
//   - every stored height is the real height of its subtree, and the two
//     children's heights differ by at most one.
//
// Lookups compare the key with the first and last item of each node on the way
// down and binary-search one array. A node's array grows only as items arrive,
// and keeps free room at both ends (see ItemRun, in item_run.hpp).
// The tree has no lock: readers may share it, insert() needs exclusive access.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fatal.hpp"
#include "item_run.hpp"

namespace korvane {

inline constexpr std::size_t MAX_NODE_ITEMS = 511;
inline constexpr std::size_t MIN_NODE_ITEMS = 480;

template <typename T, std::size_t MaxItems, std::size_t MinItems>
struct TTreeNode;

// One owning, optional pointer to a node: the root of a tree, or one of a
// node's two child slots. An empty slot is an empty subtree.
//
// The item order is T's operator<=>. Lookups take a three-way comparison
// `cmp(const T& item)` that answers less when the item lies below the wanted
// key or range, equal when at or inside it, greater when above it; it must
// agree with the item order.
template <typename T, std::size_t MaxItems = MAX_NODE_ITEMS, std::size_t MinItems = MIN_NODE_ITEMS>
class TTree {
  static_assert(MinItems >= 1 && MinItems <= MaxItems);

 public:
  using Node = TTreeNode<T, MaxItems, MinItems>;

  // An empty slot.
  TTree() = default;

  // A new tree: one node without items or children, height 1.
  static TTree new_tree() {
    TTree tree;
    tree.node_ = std::make_unique<Node>();
    return tree;
  }

  // Stores `item`: when an equal item is present it is replaced if `replace`
  // is set and otherwise `item` is discarded. Always returns true.
  bool insert(T item, bool replace) {
    insert_into(*this, std::move(item), replace);
    return true;
  }

  // The node holding the item at the key and that item's index in its data.
  template <typename Cmp>
  std::optional<std::pair<const Node*, std::size_t>> search(Cmp&& cmp) const {
    const Node* n = node_.get();
    while (n != nullptr && !n->data.empty()) {
      if (cmp(n->data.back()) < 0) {
        n = n->right.node();
      } else if (cmp(n->data.front()) > 0) {
        n = n->left.node();
      } else {
        auto it = std::partition_point(n->data.begin(), n->data.end(),
                                       [&](const T& item) { return cmp(item) < 0; });
        if (it == n->data.end() || cmp(*it) != 0) return std::nullopt;
        return std::pair{n, static_cast<std::size_t>(it - n->data.begin())};
      }
    }
    return std::nullopt;
  }

  // Appends to `out` the runs of every item inside the range, in ascending
  // order. The runs point into the nodes and stay valid until the tree changes.
  // Only subtrees that can hold items of the range are entered.
  template <typename Cmp>
  void collect_range(Cmp&& cmp, std::vector<std::span<const T>>& out) const {
    const Node* n = node_.get();
    while (n != nullptr && !n->data.empty()) {
      const auto first = cmp(n->data.front());
      if (first >= 0) {
        n->left.collect_range(cmp, out);
        if (first > 0) return;
      }
      const auto last = cmp(n->data.back());
      if (last < 0) {
        n = n->right.node();
        continue;
      }
      auto lower = std::partition_point(n->data.begin(), n->data.end(),
                                        [&](const T& item) { return cmp(item) < 0; });
      auto upper =
          std::partition_point(lower, n->data.end(), [&](const T& item) { return cmp(item) <= 0; });
      out.emplace_back(std::to_address(lower), static_cast<std::size_t>(upper - lower));
      if (last != 0) return;
      n = n->right.node();
    }
  }

  // Returns only when every invariant holds; otherwise ends the process with
  // the first broken one, visiting the nodes in pre-order.
  void check() const {
    const Node* n = node_.get();
    if (n == nullptr) return;
    if (n->data.empty()) fatal("assertion failed: !n.data.is_empty()");
    if (n->data.size() > MaxItems) fatal("assertion failed: n.data.len() <= MAX_NODE_ITEMS");
    if (!is_leaf() && !is_half_leaf() && n->data.size() < MinItems) {
      fatal(
          "assertion failed: self.is_leaf() || self.is_half_leaf() || n.data.len() >= "
          "MIN_NODE_ITEMS");
    }
    for (std::size_t i = 1; i < n->data.size(); ++i) {
      const std::strong_ordering order = n->data[i - 1] <=> n->data[i];
      if (order != std::strong_ordering::less) {
        ordering_failure(order, std::strong_ordering::less, std::to_string(i - 1));
      }
    }
    // A child's own data is checked when the walk reaches it; an empty child
    // has no extreme item to compare here.
    if (const Node* l = n->left.node(); l != nullptr && !l->data.empty()) {
      const std::strong_ordering order = l->data.back() <=> n->data.front();
      if (order != std::strong_ordering::less) {
        ordering_failure(order, std::strong_ordering::less, {});
      }
    }
    if (const Node* r = n->right.node(); r != nullptr && !r->data.empty()) {
      const std::strong_ordering order = r->data.front() <=> n->data.back();
      if (order != std::strong_ordering::greater) {
        ordering_failure(order, std::strong_ordering::greater, {});
      }
    }
    const auto stored = static_cast<long long>(n->height);
    const auto measured = static_cast<long long>(compute_height(*this));
    if (stored != measured) {
      fatal(equality_report(std::to_string(stored), std::to_string(measured), {}));
    }
    const int difference = n->left.height() - n->right.height();
    if (difference < -1 || difference > 1) {
      fatal("assertion failed: (n.left.height() - n.right.height()).abs() <= 1");
    }
    n->left.check();
    n->right.check();
  }

  // The height of the subtree in `slot`, measured by walking it.
  static std::size_t compute_height(const TTree& slot) {
    const Node* n = slot.node();
    if (n == nullptr) return 0;
    const std::size_t left = compute_height(n->left);
    const std::size_t right = compute_height(n->right);
    return 1 + std::max(left, right);
  }

  // The stored height of the slot's node; 0 for an empty slot.
  std::int16_t height() const { return node_ ? node_->height : std::int16_t{0}; }
  // The slot holds a node without children.
  bool is_leaf() const { return node_ && !node_->left.node_ && !node_->right.node_; }
  // The slot holds a node with exactly one child.
  bool is_half_leaf() const { return node_ && (!node_->left.node_ != !node_->right.node_); }

  // The slot's node; nullptr for an empty slot.
  const Node* node() const { return node_.get(); }

  // Rotations at `slot`, used by insertion. Each first fills the rising node
  // up to MinItems when it is about to get its second child with fewer.
  static void rotate_left(TTree& slot) {
    if (!slot.node_ || !slot.node_->right.node_) {
      fatal("internal error: left rotation without a right child");
    }
    refill_for_left_rotation(*slot.node_);
    rotate<&Node::right, &Node::left>(slot);
  }

  static void rotate_right(TTree& slot) {
    if (!slot.node_ || !slot.node_->left.node_) {
      fatal("internal error: right rotation without a left child");
    }
    refill_for_right_rotation(*slot.node_);
    rotate<&Node::left, &Node::right>(slot);
  }

 private:
  // Lifts the slot's child on the `Rising` side into the slot; the old node
  // sinks to the other side of it and takes over its inner subtree.
  template <TTree Node::*Rising, TTree Node::*Sinking>
  static void rotate(TTree& slot) {
    Node& n = *slot.node_;
    std::unique_ptr<Node> rising = std::move((n.*Rising).node_);
    (n.*Rising).node_ = std::move(((*rising).*Sinking).node_);
    n.height = height_above(n.left, n.right);
    ((*rising).*Sinking).node_ = std::move(slot.node_);
    rising->height = height_above(rising->left, rising->right);
    slot.node_ = std::move(rising);
  }

  static std::int16_t height_above(const TTree& left, const TTree& right) {
    return static_cast<std::int16_t>(std::max(left.height(), right.height()) + 1);
  }

  static void insert_into(TTree& slot, T&& item, bool replace) {
    if (!slot.node_) {
      slot.node_ = std::make_unique<Node>();
      slot.node_->data.push_back(std::move(item));
      return;
    }
    Node& n = *slot.node_;
    if (!n.data.empty() && (n.data.back() <=> item) < 0 && n.right.node_) {
      insert_into(n.right, std::move(item), replace);
    } else if (!n.data.empty() && (n.data.front() <=> item) > 0 && n.left.node_) {
      insert_into(n.left, std::move(item), replace);
    } else {
      auto it = std::lower_bound(n.data.begin(), n.data.end(), item,
                                 [](const T& a, const T& b) { return (a <=> b) < 0; });
      if (it == n.data.end() || (*it <=> item) != 0) {
        n.data.insert(it, std::move(item));
      } else if (replace) {
        *it = std::move(item);
      }
      if (n.data.size() > MaxItems) {
        // The smallest item is greater than everything in the left subtree, so
        // it lands in that subtree's greatest node, or in a new left leaf.
        T smallest = std::move(n.data.front());
        n.data.erase(n.data.begin());
        insert_into(n.left, std::move(smallest), replace);
      }
    }
    n.height = height_above(n.left, n.right);
    balance(slot);
  }

  static void balance(TTree& slot) {
    Node& n = *slot.node_;
    const int factor = n.right.height() - n.left.height();
    if (factor > 1) {
      const Node* r = n.right.node();
      if (r == nullptr) fatal("internal error: right-heavy node without a right child");
      if (r->right.height() > r->left.height()) {
        rotate_left(slot);
      } else {
        rotate_right(n.right);
        rotate_left(slot);
      }
    } else if (factor < -1) {
      const Node* l = n.left.node();
      if (l == nullptr) fatal("internal error: left-heavy node without a left child");
      if (l->left.height() > l->right.height()) {
        rotate_right(slot);
      } else {
        rotate_left(n.left);
        rotate_right(slot);
      }
    }
  }

  // N's right child R is about to rise and take N as its left child. When R
  // holds too few items and its only child is on the right, it takes the
  // items adjacent to its own: N's greatest ones, or else its right child's
  // smallest ones.
  static void refill_for_left_rotation(Node& n) {
    Node& r = *n.right.node_;
    if (r.data.size() >= MinItems || r.left.node_ || !r.right.node_) return;
    const std::size_t need = MinItems - r.data.size();
    if (n.data.size() >= MinItems) {
      const auto from = n.data.end() - static_cast<std::ptrdiff_t>(need);
      r.data.insert(r.data.begin(), std::make_move_iterator(from),
                    std::make_move_iterator(n.data.end()));
      n.data.erase(from, n.data.end());
      return;
    }
    // RR's smallest items follow R's only when RR has no left subtree; RR
    // always keeps at least one item. Insertion alone never gets here.
    Node& rr = *r.right.node_;
    if (rr.left.node_ || rr.data.empty()) return;
    const auto take = static_cast<std::ptrdiff_t>(std::min(need, rr.data.size() - 1));
    r.data.insert(r.data.end(), std::make_move_iterator(rr.data.begin()),
                  std::make_move_iterator(rr.data.begin() + take));
    rr.data.erase(rr.data.begin(), rr.data.begin() + take);
  }

  // The mirror image: N's left child L is about to rise.
  static void refill_for_right_rotation(Node& n) {
    Node& l = *n.left.node_;
    if (l.data.size() >= MinItems || !l.left.node_ || l.right.node_) return;
    const std::size_t need = MinItems - l.data.size();
    if (n.data.size() >= MinItems) {
      const auto to = n.data.begin() + static_cast<std::ptrdiff_t>(need);
      l.data.insert(l.data.end(), std::make_move_iterator(n.data.begin()),
                    std::make_move_iterator(to));
      n.data.erase(n.data.begin(), to);
      return;
    }
    Node& ll = *l.left.node_;
    if (ll.right.node_ || ll.data.empty()) return;
    const auto take = static_cast<std::ptrdiff_t>(std::min(need, ll.data.size() - 1));
    const auto from = ll.data.end() - take;
    l.data.insert(l.data.begin(), std::make_move_iterator(from),
                  std::make_move_iterator(ll.data.end()));
    ll.data.erase(from, ll.data.end());
  }

  static const char* ordering_name(std::strong_ordering order) {
    if (order < 0) return "Less";
    if (order > 0) return "Greater";
    return "Equal";
  }

  static std::string equality_report(const std::string& found, const std::string& expected,
                                     const std::string& message) {
    std::string report = "assertion `left == right` failed";
    if (!message.empty()) report += ": " + message;
    report += "\n  left: " + found + "\n right: " + expected;
    return report;
  }

  [[noreturn]] static void ordering_failure(std::strong_ordering found,
                                            std::strong_ordering expected,
                                            const std::string& message) {
    fatal(equality_report(ordering_name(found), ordering_name(expected), message));
  }

  std::unique_ptr<Node> node_;
};

template <typename T, std::size_t MaxItems, std::size_t MinItems>
struct TTreeNode {
  ItemRun<T, MaxItems> data;
  TTree<T, MaxItems, MinItems> left;
  TTree<T, MaxItems, MinItems> right;
  std::int16_t height = 1;
};

}  // namespace korvane
