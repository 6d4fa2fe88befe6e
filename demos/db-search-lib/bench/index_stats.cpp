/*
 * Estimates how much memory a FileDb and its SubtreeSummaries take and counts the database's
 * entries. It walks every node of both T-trees with an explicit stack. Each node adds its own size
 * plus the full capacity of its item array. Names stored on the heap add their length on top.
 */
#include "bench/index_stats.hpp"

#include <vector>

namespace korvane::bench {
namespace {

// Calls `fn(node)` for every node of `tree`.
template <typename Tree, typename Fn>
void for_each_node(const Tree& tree, Fn&& fn) {
  using Node = std::remove_cvref_t<decltype(*tree.node())>;
  std::vector<const Node*> pending;
  // An empty tree pushes nothing, and fn is never called.
  if (tree.node() != nullptr) pending.push_back(tree.node());
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    fn(*node);
    if (node->left.node() != nullptr) pending.push_back(node->left.node());
    if (node->right.node() != nullptr) pending.push_back(node->right.node());
  }
}

template <typename Node>
std::size_t node_bytes(const Node& node) {
  // Uses capacity, not size, so reserved but unused slots count too: a node with capacity 8 and
  // 24-byte items adds sizeof(Node) + 192.
  return sizeof(Node) + node.data.capacity() * sizeof(typename decltype(node.data)::value_type);
}

}  // namespace

IndexStats measure_index(const FileDb& db, const SubtreeSummaries& summaries) {
  IndexStats stats;
  stats.bytes = db.roots.capacity() * sizeof(FileId) + summaries.bytes();
  for_each_node(db.files, [&](const auto& node) {
    stats.entries += node.data.size();
    stats.bytes += node_bytes(node);
    // Only heap names add bytes; a name held inline is already inside the item's size.
    for (const FileItem& item : node.data)
      if (item.entry.name.is_heap()) stats.bytes += item.entry.name.size();
  });
  for_each_node(db.children, [&](const auto& node) { stats.bytes += node_bytes(node); });
  return stats;
}

}  // namespace korvane::bench
