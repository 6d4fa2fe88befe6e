// The plain walk: over each folder's list of children, on one thread or on
// the pool. The search takes it where the walk in id order cannot serve (a
// database not numbered in depth-first pre-order), and the tests take it as
// the reference that walk must agree with.

#include "plain_walk.hpp"

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <vector>

#include "entry_finder.hpp"
#include "search_visit.hpp"

namespace korvane {
namespace {

// Nested parallel levels before a subtree is walked on its own thread with an
// explicit stack. Each parallel level keeps a visit and the pool's for-each on
// the stack; this bound keeps that well inside a worker's stack, while real
// trees rarely nest folders this deep, so the parallelism lost below it is
// rarely any.
constexpr unsigned MAX_PARALLEL_DEPTH = 64;

// Files visited as one piece of the pool's work: enough to outweigh handing
// the piece to another thread, few enough that a folder of many thousand
// files still spreads over the pool.
constexpr std::size_t FILE_CHUNK = 256;

// Visits file `file` against the floor for its own id, with no bounds
// worked out for its folder.
inline void visit_file_at_floor(const Search& search, EntryRef file, const MatchState& parent,
                                MatchState& scratch) {
  visit_file(search, file, parent, scratch, admission_floor(search.accumulator, file.id));
}

// The walk on one thread, in depth-first pre-order with children in ascending
// FileId. Each open folder keeps one level on the heap, not on the stack, so
// the depth of the tree is bounded only by memory.
void walk_sequential(const Search& search, EntryRef start, const MatchState& parent) {
  struct Level {
    MatchState separator_state;
    std::vector<FileId> children;
    std::size_t next = 0;  // the index of the next child to visit
  };
  std::vector<Level> open;
  EntryFinder finder(search.db);
  MatchState& scratch = search.scratch.local();
  auto visit = [&](EntryRef entry, const MatchState& from) {
    if (!entry.is_folder()) {
      visit_file_at_floor(search, entry, from, scratch);
      return;
    }
    // Filled before `open` grows, which may move the level `from` is in.
    MatchState separator_state(0, 0);
    visit_folder(search, entry.id, entry.name(), from, separator_state);
    open.push_back(Level{std::move(separator_state), entry.child_ids()});
  };
  visit(start, parent);
  while (!open.empty()) {
    Level& level = open.back();
    if (level.next == level.children.size()) {
      open.pop_back();
      continue;
    }
    const FileId child = level.children[level.next++];
    visit(finder.get(child), level.separator_state);
  }
}

// The walk on the pool: one parallel loop over the children of every folder,
// nested in its folder's loop. A file costs a single match, far less than
// handing it to another thread, so a folder's files go to the pool in chunks
// of FILE_CHUNK, and each subfolder on its own; a folder with few files and at
// most one subfolder is done in its own task. Below MAX_PARALLEL_DEPTH each
// subfolder's subtree is walked on one thread.
//
// `finder` stands where `entry` was found: the folder's first child mostly
// comes next in pre-order, so the lookups of its children start there and
// not with a search of the whole tree.
void walk_parallel(const Search& search, EntryRef entry, const MatchState& parent, unsigned depth,
                   EntryFinder finder) {
  if (!entry.is_folder()) {
    visit_file_at_floor(search, entry, parent, search.scratch.local());
    return;
  }
  MatchState separator_state(0, 0);
  visit_folder(search, entry.id, entry.name(), parent, separator_state);
  // Each child is looked up once, in id order, where one finder finds it
  // fastest; the pool's tasks then take their children as found.
  struct Subfolder {
    EntryRef entry;
    EntryFinder found_at;
  };
  std::vector<EntryRef> files;
  std::vector<Subfolder> subfolders;
  std::size_t files_before_subfolder = 0;  // of the first subfolder
  search.db.for_each_child(entry.id, [&](FileId id) {
    const EntryRef child = finder.get(id);
    if (!child.is_folder()) {
      files.push_back(child);
    } else {
      if (subfolders.empty()) files_before_subfolder = files.size();
      subfolders.push_back(Subfolder{child, finder});
    }
  });

  auto walk_subfolder = [&](const Subfolder& child) {
    if (depth + 1 < MAX_PARALLEL_DEPTH) {
      walk_parallel(search, child.entry, separator_state, depth + 1, child.found_at);
    } else {
      walk_sequential(search, child.entry, separator_state);
    }
  };
  if (files.size() <= FILE_CHUNK && subfolders.size() <= 1) {
    // In id order, as the children are listed.
    MatchState& scratch = search.scratch.local();
    for (std::size_t k = 0; k < files.size(); ++k) {
      if (k == files_before_subfolder && !subfolders.empty()) walk_subfolder(subfolders[0]);
      visit_file_at_floor(search, files[k], separator_state, scratch);
    }
    if (files_before_subfolder == files.size() && !subfolders.empty()) {
      walk_subfolder(subfolders[0]);
    }
    return;
  }

  // Work item i < file_chunks is a chunk of files, the rest one subfolder each.
  const std::size_t file_chunks = (files.size() + FILE_CHUNK - 1) / FILE_CHUNK;
  tbb::parallel_for(std::size_t{0}, file_chunks + subfolders.size(), [&](std::size_t i) {
    if (i >= file_chunks) {
      walk_subfolder(subfolders[i - file_chunks]);
      return;
    }
    const std::size_t end = std::min(files.size(), (i + 1) * FILE_CHUNK);
    MatchState& scratch = search.scratch.local();
    for (std::size_t k = i * FILE_CHUNK; k < end; ++k) {
      visit_file_at_floor(search, files[k], separator_state, scratch);
    }
  });
}

}  // namespace

void visit_db(const Query& query, EntryRef entry, const MatchState& parent,
              const CharMatchTable& table, SharedVisitDbResult& accumulator, bool parallel) {
  const Search search{entry.db, query, table, accumulator};
  if (parallel) {
    walk_parallel(search, entry, parent, 0, EntryFinder(entry.db));
  } else {
    walk_sequential(search, entry, parent);
  }
}

}  // namespace korvane
