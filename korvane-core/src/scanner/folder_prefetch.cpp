#include "scanner/folder_prefetch.hpp"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

namespace korvane {
namespace {

// Whether the walk reaches folder `a` after folder `b`: their order in
// pre-order, found where their paths meet. Both and all their ancestors are
// alive while they wait.
bool comes_later(const PrefetchFolder* a, const PrefetchFolder* b) {
  const PrefetchFolder* x = a;
  const PrefetchFolder* y = b;
  while (x->depth > y->depth) x = x->parent;
  while (y->depth > x->depth) y = y->parent;
  if (x == y) return a->depth > b->depth;  // a folder comes before those below it
  while (x->parent != y->parent) {
    x = x->parent;
    y = y->parent;
  }
  return x->index > y->index;
}

// Folders held open at once, at most: a quarter of what the process may
// open, so that the rest of the program never runs short.
std::size_t kept_folder_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 16;
  const rlim_t quarter = limit.rlim_cur / 4;
  return static_cast<std::size_t>(std::clamp<rlim_t>(quarter, 1, 1024));
}

bool out_of_descriptors(int error) {
  return error == EMFILE || error == ENFILE;
}

}  // namespace

PrefetchFolder::~PrefetchFolder() {
  // Only a walk cut short by a failure leaves a folder held.
  if (kept != DirectoryLister::NOT_KEPT) lister->release(kept);
}

unsigned default_scan_workers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

FolderPrefetcher::FolderPrefetcher(DirectoryLister& lister, unsigned workers)
    : lister_(lister), max_kept_(kept_folder_limit()) {
  try {
    start(workers);
  } catch (...) {
    stop();
    throw;
  }
}

FolderPrefetcher::~FolderPrefetcher() {
  stop();
}

void FolderPrefetcher::start(unsigned workers) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the walk lists whatever they would have.
      break;
    }
  }
}

void FolderPrefetcher::stop() noexcept {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

PrefetchFolder& FolderPrefetcher::listed(PrefetchFolder& folder) {
  using State = PrefetchFolder::State;
  // Mostly a worker has listed it already: no lock, no wait.
  if (folder.state.load(std::memory_order_acquire) != State::listed) {
    std::unique_lock lock(mutex_);
    if (folder.state.load(std::memory_order_relaxed) == State::listing) {
      walk_waits_for_ = &folder;
      // A worker that ran short of descriptors gives the folder back.
      folder_listed_.wait(lock, [&] {
        return folder.state.load(std::memory_order_relaxed) != State::listing || failure_;
      });
      walk_waits_for_ = nullptr;
    }
    if (failure_) std::rethrow_exception(failure_);
    if (folder.state.load(std::memory_order_relaxed) == State::waiting) {
      list_on_walk(folder, lock);
      return folder;
    }
  }
  // A worker listed it: one more may go ahead.
  if (ahead_.fetch_sub(1, std::memory_order_relaxed) == MAX_AHEAD) {
    // ahead_ fell outside the mutex. A worker that found it at the limit in
    // take() holds the mutex until it waits; taking the mutex once here
    // means that worker is either waiting already, and so is woken, or has
    // yet to look, and so sees the new count: the wake-up cannot be lost.
    { const std::lock_guard lock(mutex_); }
    work_ready_.notify_one();
  }
  return folder;
}

void FolderPrefetcher::list_on_walk(PrefetchFolder& folder, std::unique_lock<std::mutex>& lock) {
  // The walk reaches folders in pre-order, so a waiting one it needs is the
  // earliest of all that wait (the root, and a folder given back, wait
  // outside the heap).
  if (!waiting_.empty() && waiting_.front() == &folder) {
    std::pop_heap(waiting_.begin(), waiting_.end(), comes_later);
    waiting_.pop_back();
  }
  folder.state.store(PrefetchFolder::State::listing, std::memory_order_relaxed);
  // Short of descriptors, the walk lists alone and holds nothing open.
  bool alone = short_of_descriptors_;
  if (alone) make_room(folder, lock);
  lock.unlock();
  list(folder, !alone);
  lock.lock();
  if (out_of_descriptors(folder.error) && !alone) {
    short_of_descriptors_ = alone = true;
    make_room(folder, lock);
    lock.unlock();
    list(folder, false);
    lock.lock();
  }
  publish(folder, false);
}

void FolderPrefetcher::make_room(PrefetchFolder& any, std::unique_lock<std::mutex>& lock) {
  folder_listed_.wait(lock, [&] { return listing_ == 0 || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  if (kept_.load(std::memory_order_relaxed) == 0) return;
  // No worker lists, so none reads a held folder: close them all. Every held
  // folder is alive in the tree below the root.
  PrefetchFolder* root = &any;
  while (root->parent != nullptr) root = root->parent;
  std::vector<PrefetchFolder*> open;
  for (const std::unique_ptr<PrefetchFolder>& sub : root->subfolders) {
    if (sub) open.push_back(sub.get());
  }
  auto close_held = [&](PrefetchFolder& folder) {
    if (folder.kept == DirectoryLister::NOT_KEPT) return;
    lister_.release(folder.kept);
    folder.kept = DirectoryLister::NOT_KEPT;
    kept_.fetch_sub(1, std::memory_order_relaxed);
  };
  close_held(*root);
  while (!open.empty()) {
    PrefetchFolder& folder = *open.back();
    open.pop_back();
    close_held(folder);
    for (const std::unique_ptr<PrefetchFolder>& sub : folder.subfolders) {
      if (sub) open.push_back(sub.get());
    }
  }
}

PrefetchFolder* FolderPrefetcher::take() {
  if (ahead_.load(std::memory_order_relaxed) >= MAX_AHEAD) return nullptr;
  if (waiting_.empty() || short_of_descriptors_) return nullptr;
  std::pop_heap(waiting_.begin(), waiting_.end(), comes_later);
  PrefetchFolder* folder = waiting_.back();
  waiting_.pop_back();
  folder->state.store(PrefetchFolder::State::listing, std::memory_order_relaxed);
  ahead_.fetch_add(1, std::memory_order_relaxed);
  ++listing_;
  return folder;
}

void FolderPrefetcher::work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    PrefetchFolder* folder = take();
    if (folder == nullptr) {
      ++idle_;
      work_ready_.wait(lock);
      --idle_;
      continue;
    }
    try {
      lock.unlock();
      list(*folder, true);
      lock.lock();
      --listing_;
      if (out_of_descriptors(folder->error)) {
        // Not the folder's failure: the walk lists it again, once the
        // workers stand still and no held folder is left open.
        short_of_descriptors_ = true;
        folder->error = 0;
        folder->state.store(PrefetchFolder::State::waiting, std::memory_order_relaxed);
        ahead_.fetch_sub(1, std::memory_order_relaxed);
      } else {
        publish(*folder, true);
      }
      if (short_of_descriptors_) folder_listed_.notify_one();
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      if (!failure_) failure_ = std::current_exception();
      stopping_ = true;
      work_ready_.notify_all();
      folder_listed_.notify_one();
    }
  }
}

void FolderPrefetcher::list(PrefetchFolder& folder, bool keep) {
  PrefetchFolder* const parent = folder.parent;
  const DirectoryLister::Kept from = parent != nullptr ? parent->kept : DirectoryLister::NOT_KEPT;
  keep = keep && kept_.load(std::memory_order_relaxed) < max_kept_;
  DirectoryLister::Kept kept = DirectoryLister::NOT_KEPT;
  // Released again should the folder's subfolders not be made (out of memory).
  struct Held {
    DirectoryLister& lister;
    DirectoryLister::Kept& kept;
    ~Held() {
      if (kept != DirectoryLister::NOT_KEPT) lister.release(kept);
    }
  } held{lister_, kept};
  if (from != DirectoryLister::NOT_KEPT) {
    folder.error = lister_.list(from, folder.name, keep, folder.listing, kept);
    // The last subfolder opened ends the holding of its parent.
    if (parent->unopened.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      parent->kept = DirectoryLister::NOT_KEPT;
      lister_.release(from);
      kept_.fetch_sub(1, std::memory_order_relaxed);
    }
  } else {
    folder.error =
        lister_.list(DirectoryLister::NOT_KEPT, path_of(folder), keep, folder.listing, kept);
  }

  // A listing that failed is not entered, whatever items the lister left in
  // it, and one tried again after descriptors ran short starts afresh.
  folder.subfolders.clear();
  if (folder.error != 0) return;
  std::size_t subfolders = 0;
  for (std::size_t i = 0; i < folder.listing.size(); ++i) {
    subfolders += folder.listing.kind(i) == ItemKind::folder ? 1 : 0;
  }
  folder.subfolders.reserve(subfolders);
  for (std::size_t i = 0; i < folder.listing.size(); ++i) {
    if (folder.listing.kind(i) != ItemKind::folder) continue;
    folder.subfolders.push_back(std::make_unique<PrefetchFolder>(
        &folder, std::string(folder.listing.name(i)), folder.subfolders.size()));
  }
  if (kept != DirectoryLister::NOT_KEPT && subfolders > 0) {
    kept_.fetch_add(1, std::memory_order_relaxed);
    folder.unopened.store(subfolders, std::memory_order_relaxed);
    folder.lister = &lister_;
    folder.kept = std::exchange(kept, DirectoryLister::NOT_KEPT);
  }
}

void FolderPrefetcher::publish(PrefetchFolder& folder, bool by_worker) {
  for (const std::unique_ptr<PrefetchFolder>& sub : folder.subfolders) {
    waiting_.push_back(sub.get());
    std::push_heap(waiting_.begin(), waiting_.end(), comes_later);
  }
  // A worker goes on with the first subfolder itself; idle ones take the rest.
  std::size_t wake = folder.subfolders.size();
  if (by_worker && wake > 0) --wake;
  // Once listed, the walk may take the folder without the lock and drop it:
  // nothing of it is read after this.
  folder.state.store(PrefetchFolder::State::listed, std::memory_order_release);
  if (walk_waits_for_ == &folder) folder_listed_.notify_one();
  for (std::size_t i = 0; i < std::min<std::size_t>(wake, idle_); ++i) work_ready_.notify_one();
}

std::string FolderPrefetcher::path_of(const PrefetchFolder& folder) const {
  std::vector<const PrefetchFolder*> chain;
  for (const PrefetchFolder* at = &folder; at != nullptr; at = at->parent) chain.push_back(at);
  std::string path = chain.back()->name;
  for (auto at = chain.rbegin() + 1; at != chain.rend(); ++at) append_to_path(path, (*at)->name);
  return path;
}

}  // namespace korvane
