#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/file_db.hpp"

namespace korvane {

// The open folders of a pass through a database's entries in ascending id,
// outermost first, each with what the pass keeps for it (`Level`). In a
// database numbered in depth-first pre-order, every entry's folder is open
// when the entry comes: it is the entry before it or one of that entry's
// folders. close_down_to is that check, for the walk of the search and for
// the subtree summaries alike. A closed level keeps its storage for the next
// folder opened at its depth, so opening one allocates nothing once the
// pass has been that deep.
template <typename Level>
class PreOrderCursor {
 public:
  bool empty() const { return depth_ == 0; }
  std::size_t depth() const { return depth_; }
  FileId id_at(std::size_t level) const { return ids_[level]; }
  Level& at(std::size_t level) { return *levels_[level]; }
  const Level& at(std::size_t level) const { return *levels_[level]; }
  Level& innermost() { return at(depth_ - 1); }
  const Level& innermost() const { return at(depth_ - 1); }

  // Closes folders until `parent` is the innermost, calling
  // `on_close(id, level)` for each one closed, innermost first, once it is
  // off the stack. False
  // when `parent` is no open folder (everything is closed then): the
  // database is not in pre-order there.
  template <typename OnClose>
  bool close_down_to(std::int32_t parent, OnClose&& on_close) {
    if (parent < 0) return false;
    while (depth_ > 0 && ids_[depth_ - 1] != static_cast<FileId>(parent)) {
      --depth_;
      on_close(ids_[depth_], *levels_[depth_]);
    }
    return depth_ > 0;
  }
  bool close_down_to(std::int32_t parent) {
    return close_down_to(parent, [](FileId, const Level&) {});
  }

  // Closes every open folder, innermost first, as close_down_to does.
  template <typename OnClose>
  void close_all(OnClose&& on_close) {
    while (depth_ > 0) {
      --depth_;
      on_close(ids_[depth_], *levels_[depth_]);
    }
  }

  // Opens folder `id` inside the innermost one and gives its level, which
  // holds whatever the last folder at that depth left in it. The levels of
  // the folders around it stay where they are.
  Level& open(FileId id) {
    if (depth_ == levels_.size()) {
      levels_.push_back(std::make_unique<Level>());
      ids_.push_back(id);
    }
    ids_[depth_] = id;
    return *levels_[depth_++];
  }

 private:
  // Apart, so that opening a level moves no level a caller holds.
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<FileId> ids_;
  std::size_t depth_ = 0;
};

}  // namespace korvane
