#pragma once

// The process-wide values that start-up places under the shell's managed state
// and that the commands share.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/file_db.hpp"
#include "db_search.hpp"
#include "subtree_summaries.hpp"

namespace korvane {

// A value that can only be reached while its mutex is held: lock() hands out a
// guard through which the value is read and written, and the mutex is released
// when the guard goes away.
template <typename T>
class Mutex {
 public:
  class Guard {
   public:
    T& operator*() const { return value_; }
    T* operator->() const { return &value_; }

   private:
    friend class Mutex;
    Guard(std::mutex& mutex, T& value) : lock_(mutex), value_(value) {}
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  Guard lock() { return Guard(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_{};
};

// The loaded database, its subtree summaries and the results of the last
// search with a non-empty query, best first. Every result names an entry of
// `db`, and the summaries describe it: the three are only ever stored
// together, and `db` never changes once stored.
struct DbState {
  FileDb db;
  SubtreeSummaries summaries;
  std::vector<FuzzyFileResult> results;
};

// Empty until the first load_db has scanned its folder; never emptied again.
struct DbStateContainer {
  Mutex<std::optional<DbState>> state;
};

// Registered beside the database state and read by nothing: the hotkey lives
// in the settings store.
struct SettingsStateContainer {
  Mutex<std::optional<std::string>> settings;
};

}  // namespace korvane
