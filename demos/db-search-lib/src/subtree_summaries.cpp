#include "subtree_summaries.hpp"

#include <algorithm>

#include "pre_order_cursor.hpp"

namespace korvane {

SubtreeSummaries::SubtreeSummaries(const FileDb& db) {
  if (db.roots.empty()) return;
  // What lies below a folder whose subtree is being passed through, so far.
  struct Below {
    CharMask chars = 0;
    std::size_t entries = 0;
  };
  PreOrderCursor<Below> open;
  std::vector<SubtreeSummary> summaries;
  FileId previous = 0;
  bool started = false;
  // A folder closes when the first entry outside it comes, so its subtree
  // ends at `previous`.
  auto close = [&](FileId id, const Below& done) {
    if (done.entries >= MIN_SUMMARIZED_SUBTREE) {
      summaries.push_back({id, previous, done.chars | char_mask_bit(PATH_SEPARATOR)});
    }
    if (!open.empty()) {
      open.innermost().chars |= done.chars;
      open.innermost().entries += done.entries;
    }
  };
  // Out of pre-order, the summaries stay empty.
  for (const TTree<FileItem>::Node* node : db.file_nodes_in_id_order()) {
    for (const FileItem& item : std::span(node->data)) {
      if (open.empty()) {
        // Only the first root starts the pass; nothing may come after it.
        if (started || item.id != db.roots.front() || item.entry.parent != NO_PARENT) return;
      } else {
        if (!open.close_down_to(item.entry.parent, close)) return;
        open.innermost().chars |= name_char_mask(item.entry.name.view());
        ++open.innermost().entries;
      }
      if (item.entry.is_folder()) open.open(item.id) = Below{};
      previous = item.id;
      started = true;
    }
  }
  open.close_all(close);
  // Folders close after their subfolders; the search looks them up by id.
  std::ranges::sort(summaries, {}, &SubtreeSummary::folder);
  summaries.shrink_to_fit();
  summaries_ = std::move(summaries);
}

}  // namespace korvane
