// The walk in id order: through the nodes of the `files` tree, in stretches
// that threads of the pool can take on their own, leaving out what cannot
// count. The argument that leaving out loses nothing opens the file.

#include "id_order_walk.hpp"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "fuzzy/char_mask.hpp"
#include "pre_order_cursor.hpp"
#include "search_visit.hpp"

namespace korvane {
namespace {

// ---- What the walk leaves out, and why that loses nothing ----
//
// The search answers with the heap's content and the count of offers that
// passed its shared-lock test. An entry may go unscored, or a whole subtree
// unwalked, when it provably could make no offer that changes either.
//
// The words of the walk:
//
// - The floor for an id: admission_floor(accumulator, id), a score at or
//   below which every offer of an entry numbered `id` or above is refused at
//   the shared-lock test, before it is counted (offer_result): the lowest
//   held score, or just below it for entries numbered before the lowest held
//   result, which would win a tie. Until the heap is first full it is
//   -infinity and refuses nothing (has_floor).
// - A dead folder: an open folder whose subtree is known to hold nothing
//   that counts, but not where that subtree ends, since the folder has no
//   summary. The walk passes over its entries one by one, unmatched, and its
//   subfolders open dead too.
// - A stretch: a run of consecutive nodes of the `files` tree that one
//   thread walks, from the states of its first entry's folders. The walk on
//   the calling thread is one stretch of all the nodes.
//
// The invariants that the leave-outs rest on, each kept elsewhere:
//
// - The floor only rises. The lowest held result only ranks higher while
//   the heap is full, so a hit at or below the floor read at any moment is
//   refused by every later test too; reading it without the lock, and late,
//   errs only towards walking more.
// - The bound is at least any score. ascii_file_score_bound and
//   subtree_score_bound are at least the score of any full match that a
//   file name, or any entry below a folder, can reach from the state it
//   starts from; they are rounded up beyond the sums' rounding.
// - The mask is a superset. A subtree's summary holds the bit of every
//   character its names and steps could consume (a Han character's readings
//   included), so a candidate that still needs a query character whose bit
//   the summary lacks cannot complete a match below it.
//
// The three leave-outs:
//
// - The mask drops a candidate of a folder's state that still needs a
//   character missing below the folder.
// - The subtree bound drops a candidate whose bound does not beat the floor
//   for the first id below the folder; every id below comes after it in
//   pre-order.
// - The file bound answers a file unscored when its bound does not beat the
//   floor for the file's own id (match_file, from visit_file in both walks).
//
// nothing_below_counts applies the first two to every candidate of a
// folder's state; when none is left, leave_out_below skips the folder's
// subtree, or marks the folder dead. What is left out would have been
// refused uncounted, so the heap and the count come out as if every entry
// had been scored and offered.

// ---- The walk in id order ----
//
// The scanner numbers entries in depth-first pre-order with children in
// listing order, and a folder's children are visited in ascending id, so in
// such a database the plain walk visits the entries in ascending id: the
// order of the `files` tree. Walking that tree's nodes straight through,
// with the states of the open folders on a stack, visits the same entries in
// the same order from the same parent states, without looking up children.
// Each stretch of nodes can start on its own thread from the states of its
// first entry's folders. A database that is not in that order (an entry whose
// folder is not open when it comes, another root, a missing folder) is
// noticed on the way; the caller then walks it the plain way.

using FileNode = TTree<FileItem>::Node;

// Whether `floor`, an admission_floor, refuses anything yet: until the heap
// is first full it stands at -infinity, below every bound, and no bound is
// worth working out.
bool has_floor(double floor) {
  return floor != -std::numeric_limits<double>::infinity();
}

// The open folders of a walk in id order, outermost first (PreOrderCursor),
// each with the state its children start from.
class OpenFolders {
 public:
  bool empty() const { return cursor_.empty(); }
  const MatchState& innermost() const { return cursor_.innermost().state; }
  std::size_t depth() const { return cursor_.depth(); }
  FileId id_at(std::size_t level) const { return cursor_.id_at(level); }
  const MatchState& state_at(std::size_t level) const { return cursor_.at(level).state; }

  // Closes folders until `parent` is the innermost; false when it is not open.
  bool close_down_to(std::int32_t parent) { return cursor_.close_down_to(parent); }

  // Opens folder `id` inside the innermost one and gives the state to fill
  // in for its children; the states of the folders around it stay where
  // they are.
  MatchState& open(FileId id) {
    const bool dead = !cursor_.empty() && cursor_.innermost().dead;
    Level& level = cursor_.open(id);
    level.dead = dead;
    level.bounds_known = false;
    return level.state;
  }

  // A dead folder's subtree holds no entry whose offer would count: its
  // entries are passed over and its folders open dead, with no state.
  bool innermost_dead() const { return cursor_.innermost().dead; }
  // Marks the folder at `level` and those inside it dead.
  void kill_from(std::size_t level) {
    for (; level < cursor_.depth(); ++level) cursor_.at(level).dead = true;
  }

  // ascii_file_score_bounds of the innermost state, worked out when first
  // asked for.
  std::span<const double> innermost_file_bounds() {
    Level& level = cursor_.innermost();
    if (!level.bounds_known) {
      ascii_file_score_bounds(level.state, level.file_bounds);
      level.bounds_known = true;
    }
    return level.file_bounds;
  }

 private:
  struct Level {
    MatchState state{0, 0};
    bool dead = false;
    bool bounds_known = false;
    std::vector<double> file_bounds;
  };
  PreOrderCursor<Level> cursor_;
};

// The open folders before `entry` in a pre-order database: its folder and
// that folder's own folders up to the root, with their states. Nothing when
// the chain does not lead to the root through folders of falling ids, or is
// longer than `most`: matching more folders than the stretch has entries
// would cost more than the plain walk, which then takes over.
std::optional<OpenFolders> folders_above(const Search& search, const FileItem& entry,
                                         const MatchState& initial, std::size_t most) {
  const FileId root = search.db.roots.front();
  std::vector<std::pair<FileId, const FileEntry*>> chain;
  FileId below = entry.id;
  std::int32_t parent = entry.entry.parent;
  while (true) {
    if (parent < 0 || static_cast<FileId>(parent) >= below) return std::nullopt;
    const auto id = static_cast<FileId>(parent);
    const FileEntry* folder = search.db.try_get(id);
    if (folder == nullptr || !folder->is_folder()) return std::nullopt;
    chain.emplace_back(id, folder);
    if (id == root) break;
    if (chain.size() >= most) return std::nullopt;
    below = id;
    parent = folder->parent;
  }
  OpenFolders open;
  const MatchState* from = &initial;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    MatchState& state = open.open(it->first);
    match_folder(it->second->name.view(), search.query, *from, search.table, state);
    step_into_folder(search, state);
    from = &state;
  }
  return open;
}

// Whether folder `id` is `entry` itself or one of the folders above it.
bool is_open_at(const FileDb& db, FileId id, const FileItem& entry) {
  if (entry.id == id) return entry.entry.is_folder();
  for (std::int32_t parent = entry.entry.parent; parent >= 0;) {
    if (static_cast<FileId>(parent) == id) return true;
    const FileEntry* folder = db.try_get(static_cast<FileId>(parent));
    if (folder == nullptr || folder->parent >= parent) return false;
    parent = folder->parent;
  }
  return false;
}

// The summaries of the folders a walk in id order meets, looked up in
// ascending id.
class SummaryCursor {
 public:
  SummaryCursor(const SubtreeSummaries& summaries, FileId from)
      : at_(std::ranges::lower_bound(summaries.all(), from, {}, &SubtreeSummary::folder)),
        end_(summaries.all().end()) {}

  // The summary of folder `id`, if it has one; `id` must not fall below the
  // last asked.
  const SubtreeSummary* find(FileId id) {
    while (at_ != end_ && at_->folder < id) ++at_;
    return at_ != end_ && at_->folder == id ? &*at_ : nullptr;
  }

 private:
  std::span<const SubtreeSummary>::iterator at_;
  std::span<const SubtreeSummary>::iterator end_;
};

// A place in a stretch of nodes: item `item` of node `node`.
struct StretchPos {
  std::size_t node = 0;
  std::size_t item = 0;
};

// Moves `pos` past the entries with ids up to `last`, the end of a skipped
// subtree. Nodes hold ascending ids and follow one another in id order, so
// both steps are binary searches.
void skip_through(std::span<const FileNode* const> nodes, FileId last, StretchPos& pos) {
  if (pos.node == nodes.size()) return;
  if (nodes[pos.node]->data.back().id <= last) {
    const auto next =
        std::partition_point(nodes.begin() + static_cast<std::ptrdiff_t>(pos.node) + 1, nodes.end(),
                             [last](const FileNode* n) { return n->data.back().id <= last; });
    pos = {static_cast<std::size_t>(next - nodes.begin()), 0};
    if (pos.node == nodes.size()) return;
  }
  const std::span<const FileItem> items(nodes[pos.node]->data);
  pos.item = static_cast<std::size_t>(
      std::partition_point(items.begin() + static_cast<std::ptrdiff_t>(pos.item), items.end(),
                           [last](const FileItem& item) { return item.id <= last; }) -
      items.begin());
}

// Whether no entry below folder `folder`, whose children start from
// `state`, can make an offer that counts, when the names below it hold no
// character whose bit `chars` lacks: every candidate either needs a
// character from the k-th query character on that the mask lacks, or cannot
// beat the floor (the argument above). The last cell holds no candidate:
// stepping into a folder drops its full matches.
bool nothing_below_counts(const Search& search, FileId folder, const MatchState& state,
                          CharMask chars) {
  const double floor = admission_floor(search.accumulator, folder + 1);
  const bool floored = has_floor(floor);
  const std::uint64_t top = std::min(state.max_reached, state.query_len - 1);
  for (std::uint64_t k = 0; k <= top; ++k) {
    if (state.cells[k].empty() || (search.needed_from[k] & ~chars) != 0) continue;
    if (!floored || subtree_score_bound(state, k) > floor) return false;
  }
  return true;
}

// What a folder without a summary is known to hold below it: anything.
constexpr CharMask ANY_CHARS = ~CharMask{0};

// Leaves out the subtree of the open folder at `level` when nothing below
// it counts: jumps past it when its range is known, else marks the folder
// dead. Tells whether it did.
bool leave_out_below(const Search& search, std::size_t level, const SubtreeSummary* summary,
                     std::span<const FileNode* const> nodes, OpenFolders& open, StretchPos& pos) {
  if (!nothing_below_counts(search, open.id_at(level), open.state_at(level),
                            summary ? summary->chars : ANY_CHARS)) {
    return false;
  }
  if (summary != nullptr) {
    skip_through(nodes, summary->last, pos);
  } else {
    open.kill_from(level);
  }
  return true;
}

// Visits the entries of `nodes` in id order, leaving out the subtrees that
// can give no counted offer (leave_out_below, with the database's
// `all_summaries`). The entry before them (if any) is `previous`.
// False when the database proves not to be in pre-order, or its folders
// nest deeper than the stretch is long; the offers made so far are then of
// no use.
bool walk_stretch(const Search& search, const SubtreeSummaries& all_summaries,
                  std::span<const FileNode* const> nodes, const FileItem* previous,
                  const MatchState& initial, MatchState& scratch) {
  const FileItem& first = nodes.front()->data.front();
  OpenFolders open;
  StretchPos pos;
  SummaryCursor summaries(all_summaries, first.id);
  if (previous == nullptr) {
    if (first.id != search.db.roots.front()) return false;
    MatchState& state = open.open(first.id);
    visit_folder(search, first.id, first.entry.name.view(), initial, state);
    pos.item = 1;  // the root, visited here
    leave_out_below(search, 0, summaries.find(first.id), nodes, open, pos);
  } else {
    // Its folder must be open after the entry before it, as in one walk.
    if (first.entry.parent < 0 ||
        !is_open_at(search.db, static_cast<FileId>(first.entry.parent), *previous)) {
      return false;
    }
    std::size_t entries = 0;
    for (const FileNode* node : nodes) entries += node->data.size();
    std::optional<OpenFolders> above = folders_above(search, first, initial, entries);
    if (!above) return false;
    open = std::move(*above);
    // The stretch may start inside a subtree to leave out; the outermost
    // such holds the others. The open folders come in ascending id.
    SummaryCursor above_summaries(all_summaries, open.id_at(0));
    for (std::size_t level = 0; level < open.depth(); ++level) {
      const SubtreeSummary* summary = above_summaries.find(open.id_at(level));
      if (leave_out_below(search, level, summary, nodes, open, pos)) break;
    }
  }
  while (pos.node < nodes.size()) {
    const std::span<const FileItem> items(nodes[pos.node]->data);
    if (pos.item == items.size()) {
      pos = {pos.node + 1, 0};
      continue;
    }
    const FileItem& item = items[pos.item++];
    if (!open.close_down_to(item.entry.parent)) return false;
    const MatchState& parent = open.innermost();
    if (open.innermost_dead()) {
      if (item.entry.is_folder()) open.open(item.id);
      continue;
    }
    if (!item.entry.is_folder()) {
      // The bounds pay off only once there is a floor to hold them against.
      const double floor = admission_floor(search.accumulator, item.id);
      visit_file(search, EntryRef{item.entry, search.db, item.id}, parent, scratch, floor,
                 has_floor(floor) ? open.innermost_file_bounds() : std::span<const double>{});
      continue;
    }
    MatchState& state = open.open(item.id);
    visit_folder(search, item.id, item.entry.name.view(), parent, state);
    leave_out_below(search, open.depth() - 1, summaries.find(item.id), nodes, open, pos);
  }
  return true;
}

// The fewest entries per stretch of the parallel walk: enough that setting
// up its open folders is a small part of it. Larger databases get about
// STRETCHES_PER_THREAD stretches per thread, so that a thread that runs late
// can be helped by the others.
constexpr std::size_t MIN_STRETCH_ENTRIES = 1024;
constexpr std::size_t STRETCHES_PER_THREAD = 8;

}  // namespace

bool visit_db_in_id_order(const Query& query, const FileDb& db, const SubtreeSummaries& summaries,
                          const MatchState& initial, const CharMatchTable& table,
                          SharedVisitDbResult& accumulator, bool parallel) {
  const Search search{db, query, table, accumulator};
  const std::vector<const FileNode*> nodes = search.db.file_nodes_in_id_order();
  if (nodes.empty()) return false;
  if (!parallel) {
    return walk_stretch(search, summaries, nodes, nullptr, initial, search.scratch.local());
  }
  std::size_t entries = 0;
  for (const FileNode* node : nodes) entries += node->data.size();
  const auto threads = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
  const std::size_t stretch_entries =
      std::max(MIN_STRETCH_ENTRIES, entries / (threads * STRETCHES_PER_THREAD));
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0, held = 0; i < nodes.size(); ++i) {
    if (held >= stretch_entries) {
      starts.push_back(i);
      held = 0;
    }
    held += nodes[i]->data.size();
  }
  starts.push_back(nodes.size());
  std::atomic<bool> in_order{true};
  tbb::parallel_for(std::size_t{0}, starts.size() - 1, [&](std::size_t i) {
    if (!in_order.load(std::memory_order_relaxed)) return;
    const std::span<const FileNode* const> stretch(nodes.data() + starts[i],
                                                   starts[i + 1] - starts[i]);
    const FileItem* previous = i == 0 ? nullptr : &nodes[starts[i] - 1]->data.back();
    if (!walk_stretch(search, summaries, stretch, previous, initial, search.scratch.local())) {
      in_order.store(false, std::memory_order_relaxed);
    }
  });
  return in_order.load();
}

}  // namespace korvane
