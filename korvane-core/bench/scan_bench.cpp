// Times a scan of one folder tree against `find ROOT | wc -l` on the same tree,
// round after round so both see the same warm cache, and measures what the
// finished index costs per entry.
//
//   korvane_scan_bench ROOT [ROUNDS]
//
// Memory is counted two ways: the bytes the allocator holds for live blocks
// (malloc_usable_size of every block, so its rounding counts) and the growth
// of the resident set. The scanner's progress lines go to standard output;
// the figures go to standard error.

#include <fmt/format.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "db/file_db.hpp"
#include "scanner/scanner.hpp"

namespace {

std::atomic<long long> live_bytes{0};

void* counted_alloc(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  live_bytes.fetch_add(static_cast<long long>(malloc_usable_size(block)),
                       std::memory_order_relaxed);
  return block;
}

void counted_free(void* block) noexcept {
  if (block == nullptr) return;
  live_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)),
                       std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return counted_alloc(size);
}
void* operator new[](std::size_t size) {
  return counted_alloc(size);
}
void operator delete(void* block) noexcept {
  counted_free(block);
}
void operator delete[](void* block) noexcept {
  counted_free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  counted_free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  counted_free(block);
}

namespace {

class SilentWindow final : public korvane::Window {
 public:
  bool emit(std::string_view, const nlohmann::json&) override { return true; }
};

long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `find ROOT | wc -l` with the count thrown away; the root reaches the
// shell as an argument, never as part of the command text.
double time_find(const std::string& root) {
  const char* argv[] = {"sh", "-c", "find \"$1\" | wc -l > /dev/null", "sh", root.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds_since(start);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  SilentWindow window;

  // Warm the cache, then measure the index on the first scan, while the
  // allocator has not yet been handed back any memory it could reuse.
  time_find(root);
  std::size_t entries = 0;
  long long index_bytes = 0;
  long resident_growth = 0;
  {
    const long long bytes_before = live_bytes.load();
    const long resident_before = resident_bytes();
    korvane::FileDb db;
    korvane::Scanner scanner(db);
    scanner.scan(root, window);
    index_bytes = live_bytes.load() - bytes_before;
    resident_growth = resident_bytes() - resident_before;
    entries = scanner.last_id;  // the root and ids 2..last_id
    db.check();
  }

  std::vector<double> scan_times;
  std::vector<double> find_times;
  for (int round = 0; round < rounds; ++round) {
    find_times.push_back(time_find(root));
    const auto start = std::chrono::steady_clock::now();
    korvane::FileDb db;
    korvane::Scanner(db).scan(root, window);
    scan_times.push_back(seconds_since(start));
  }

  const double scan = median(scan_times);
  const double find = median(find_times);
  std::fprintf(stderr,
               "entries            %zu\n"
               "scan (median)      %.3f s   best %.3f s\n"
               "find | wc -l       %.3f s   best %.3f s\n"
               "ratio scan/find    %.2f\n"
               "index bytes/entry  %.1f (allocator, live blocks)\n"
               "resident/entry     %.1f (RSS growth over the first scan)\n",
               entries, scan, *std::min_element(scan_times.begin(), scan_times.end()), find,
               *std::min_element(find_times.begin(), find_times.end()), scan / find,
               static_cast<double>(index_bytes) / static_cast<double>(entries),
               static_cast<double>(resident_growth) / static_cast<double>(entries));
  return 0;
}
