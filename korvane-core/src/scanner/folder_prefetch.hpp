#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scanner/directory_listing.hpp"

namespace korvane {

// One folder of a walk: its listing once read, and a folder of its own for
// each of its subfolders, in listing order. A folder and everything below it
// is owned by its parent, the walk's root by the walk.
struct PrefetchFolder {
  // The walk's root.
  explicit PrefetchFolder(std::string path) : parent(nullptr), name(std::move(path)) {}
  // The `index`th subfolder of `parent`.
  PrefetchFolder(PrefetchFolder* parent, std::string name, std::size_t index)
      : parent(parent), name(std::move(name)), depth(parent->depth + 1), index(index) {}
  ~PrefetchFolder();
  PrefetchFolder(const PrefetchFolder&) = delete;
  PrefetchFolder& operator=(const PrefetchFolder&) = delete;

  PrefetchFolder* const parent;  // null for the walk's root
  const std::string name;        // the raw name in its parent; for the root, its path
  const std::size_t depth = 0;   // below the root
  const std::size_t index = 0;   // among its parent's subfolders

  // Set once listed, then read only.
  int error = 0;  // errno of a folder that could not be opened
  Listing listing;
  std::vector<std::unique_ptr<PrefetchFolder>> subfolders;  // one per folder item

 private:
  friend class FolderPrefetcher;
  enum class State : std::uint8_t { waiting, listing, listed };
  // Changed under the prefetcher's mutex; `listed` is also read without it.
  std::atomic<State> state{State::waiting};
  // This folder held open for opening its subfolders, until the last of them
  // is opened.
  DirectoryLister* lister = nullptr;
  DirectoryLister::Kept kept = DirectoryLister::NOT_KEPT;
  std::atomic<std::size_t> unopened{0};
};

// Lists the folders of one walk ahead of it, on worker threads, while the
// walk itself visits the listings in pre-order.
//
// Workers take the waiting folders in the walk's own pre-order, earliest
// first, so the listings the walk needs next are read first. They stop while
// MAX_AHEAD listings wait for the walk, so what the prefetcher holds stays
// bounded by that, not by the tree. When the walk needs a folder that no
// worker has taken, that folder is the earliest waiting one and the walk
// lists it itself: with no workers at all, it lists every folder itself, one
// at a time.
//
// Descriptors running short (EMFILE, ENFILE) say nothing of the folder: from
// then on the workers take no more folders, the folders held open are closed
// once no worker lists, and the walk lists the rest itself, one descriptor at
// a time. A folder that cannot be opened even then is left without children,
// its error EMFILE or ENFILE.
//
// Whatever a worker throws (out of memory) stops the workers and is thrown
// again to the walk, from `listed`.
class FolderPrefetcher {
 public:
  // Listings read ahead of the walk at most.
  static constexpr std::size_t MAX_AHEAD = 4096;

  // Starts `workers` threads, or as many as the system gives.
  FolderPrefetcher(DirectoryLister& lister, unsigned workers);
  ~FolderPrefetcher();  // stops and joins the workers
  FolderPrefetcher(const FolderPrefetcher&) = delete;
  FolderPrefetcher& operator=(const FolderPrefetcher&) = delete;

  // Returns `folder` listed, listing it on this thread when no worker has
  // taken it, and hands its subfolders to the workers. Called by the walk
  // only, for the root first and then for each folder in pre-order. Throws
  // what a worker threw.
  PrefetchFolder& listed(PrefetchFolder& folder);

  // The folder's path: the root's, then the names down to it.
  std::string path_of(const PrefetchFolder& folder) const;

 private:
  void start(unsigned workers);
  void stop() noexcept;
  void work();
  PrefetchFolder* take();                                // with the lock held
  void list(PrefetchFolder& folder, bool keep);          // no lock held
  void publish(PrefetchFolder& folder, bool by_worker);  // with the lock held
  // The walk's own listing of a folder no worker has taken.
  void list_on_walk(PrefetchFolder& folder, std::unique_lock<std::mutex>& lock);
  // Waits until no worker lists, then closes every folder held open.
  void make_room(PrefetchFolder& any, std::unique_lock<std::mutex>& lock);

  DirectoryLister& lister_;
  std::size_t max_kept_;
  std::atomic<std::size_t> kept_{0};

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable folder_listed_;
  std::vector<PrefetchFolder*> waiting_;  // a heap, the earliest in pre-order on top
  // Taken by workers and not yet reached by the walk: raised under the
  // mutex, lowered by the walk without it.
  std::atomic<std::size_t> ahead_{0};
  unsigned idle_ = 0;     // workers waiting for work
  unsigned listing_ = 0;  // workers listing a folder, the lock released
  const PrefetchFolder* walk_waits_for_ = nullptr;
  bool stopping_ = false;
  bool short_of_descriptors_ = false;  // set once for the rest of the walk
  std::exception_ptr failure_;         // the first thing a worker threw
  std::vector<std::thread> workers_;
};

// The listing workers a walk uses by default: one per processor this process
// may run on.
unsigned default_scan_workers();

}  // namespace korvane
