// The T-tree beside std::map and a sorted std::vector, on the work the file
// database gives it: ids inserted in ascending order, (parent, child) links
// inserted in the order of a depth-first folder walk, random lookups by id,
// and the listing of every folder's children.
//
// Each insertion benchmark also reports the heap bytes the finished container
// holds per item, allocator overhead included ("heap_B/item"), beside the
// item's own size ("item_B").

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "ttree.hpp"

// The heap bytes in use, from the C library's own books: small blocks with
// their headers plus the large blocks it maps on their own.
static std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

namespace korvane {
namespace {

constexpr std::size_t N = 1'000'000;

// About the size of a file item: an id and its entry (inline name, parent, flags).
struct FileItem {
  std::uint32_t id;
  std::array<char, 36> entry;
  std::strong_ordering operator<=>(const FileItem& other) const { return id <=> other.id; }
  bool operator==(const FileItem& other) const { return id == other.id; }
};

struct ChildLink {
  std::uint32_t parent;
  std::uint32_t child;
  std::strong_ordering operator<=>(const ChildLink&) const = default;
};

FileItem file_item(std::uint32_t id) {
  return FileItem{id, {}};
}

struct Walk {
  std::vector<ChildLink> links;  // in the order the walk adds them
  std::vector<std::uint32_t> folders;
};

// A depth-first walk of a random folder tree: a folder's entries are numbered
// as they are listed and each subfolder is walked as soon as it is met.
const Walk& scan_walk() {
  static const Walk walk = [] {
    Walk w;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> listing(0, 24);
    std::bernoulli_distribution is_folder(0.2);
    struct Open {
      std::uint32_t id;
      int left;
    };
    std::vector<Open> stack = {{0, 1000}};
    w.links.push_back({0xFFFFFFFF, 0});
    w.folders.push_back(0);
    std::uint32_t next_id = 2;
    while (w.links.size() < N && !stack.empty()) {
      if (stack.back().left == 0) {
        stack.pop_back();
        continue;
      }
      --stack.back().left;
      const std::uint32_t id = next_id++;
      w.links.push_back({stack.back().id, id});
      if (is_folder(random)) {
        w.folders.push_back(id);
        stack.push_back({id, listing(random)});
      }
    }
    return w;
  }();
  return walk;
}

const std::vector<std::uint32_t>& random_ids() {
  static const std::vector<std::uint32_t> ids = [] {
    std::mt19937 random(2);
    std::uniform_int_distribution<std::uint32_t> pick(0, N - 1);
    std::vector<std::uint32_t> out(N);
    for (auto& id : out) id = pick(random);
    return out;
  }();
  return ids;
}

// The three containers, each behind the same few calls.
struct TTreeFiles {
  TTree<FileItem> tree = TTree<FileItem>::new_tree();
  void add(std::uint32_t id) { tree.insert(file_item(id), false); }
  const FileItem* find(std::uint32_t id) const {
    auto found = tree.search([id](const FileItem& item) { return item.id <=> id; });
    return found ? &found->first->data[found->second] : nullptr;
  }
};

struct MapFiles {
  std::map<std::uint32_t, FileItem> map;
  void add(std::uint32_t id) { map.try_emplace(id, file_item(id)); }
  const FileItem* find(std::uint32_t id) const {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
  }
};

struct VectorFiles {
  std::vector<FileItem> items;
  void add(std::uint32_t id) {
    const FileItem item = file_item(id);
    auto it = std::lower_bound(items.begin(), items.end(), item);
    if (it == items.end() || it->id != id) items.insert(it, item);
  }
  const FileItem* find(std::uint32_t id) const {
    auto it = std::lower_bound(items.begin(), items.end(), file_item(id));
    return it == items.end() || it->id != id ? nullptr : &*it;
  }
};

struct TTreeLinks {
  TTree<ChildLink> tree = TTree<ChildLink>::new_tree();
  std::vector<std::span<const ChildLink>> runs;
  void add(const ChildLink& link) { tree.insert(link, false); }
  void finish() {}
  std::size_t count_children(std::uint32_t parent) {
    runs.clear();
    tree.collect_range([parent](const ChildLink& link) { return link.parent <=> parent; }, runs);
    std::size_t count = 0;
    for (const auto& run : runs) count += run.size();
    return count;
  }
};

struct MapLinks {
  std::map<ChildLink, bool> map;  // a set keyed the same way
  void add(const ChildLink& link) { map.try_emplace(link, true); }
  void finish() {}
  std::size_t count_children(std::uint32_t parent) {
    std::size_t count = 0;
    for (auto it = map.lower_bound({parent, 0}); it != map.end() && it->first.parent == parent;
         ++it) {
      ++count;
    }
    return count;
  }
};

// Inserting each link at its place would move half the array each time, so the
// vector takes them all and sorts once.
struct VectorLinks {
  std::vector<ChildLink> links;
  void add(const ChildLink& link) { links.push_back(link); }
  void finish() {
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
  }
  std::size_t count_children(std::uint32_t parent) {
    auto lower = std::lower_bound(links.begin(), links.end(), ChildLink{parent, 0});
    auto upper = std::lower_bound(lower, links.end(), ChildLink{parent, 0xFFFFFFFF},
                                  [](const ChildLink& a, const ChildLink& b) {
                                    return a.parent < b.parent ||
                                           (a.parent == b.parent && a.child <= b.child);
                                  });
    return static_cast<std::size_t>(upper - lower);
  }
};

template <typename Container, typename Fill>
void report_build(benchmark::State& state, std::size_t items, std::size_t item_size, Fill fill) {
  std::unique_ptr<Container> container;
  double heap_per_item = 0;
  for (auto _ : state) {
    state.PauseTiming();
    container.reset();
    const std::size_t before = heap_in_use();
    container = std::make_unique<Container>();
    state.ResumeTiming();
    fill(*container);
    state.PauseTiming();
    heap_per_item = static_cast<double>(heap_in_use() - before) / static_cast<double>(items);
    state.ResumeTiming();
  }
  container.reset();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
  state.counters["heap_B/item"] = heap_per_item;
  state.counters["item_B"] = static_cast<double>(item_size);
}

template <typename Files>
void BM_InsertAscendingIds(benchmark::State& state) {
  report_build<Files>(state, N, sizeof(FileItem), [](Files& files) {
    for (std::uint32_t id = 0; id < N; ++id) files.add(id);
  });
}

template <typename Links>
void BM_InsertLinksInScanOrder(benchmark::State& state) {
  const Walk& walk = scan_walk();
  report_build<Links>(state, walk.links.size(), sizeof(ChildLink), [&](Links& links) {
    for (const ChildLink& link : walk.links) links.add(link);
    links.finish();
  });
}

template <typename Files>
void BM_RandomSearch(benchmark::State& state) {
  static const Files files = [] {
    Files f;
    for (std::uint32_t id = 0; id < N; ++id) f.add(id);
    return f;
  }();
  const auto& ids = random_ids();
  for (auto _ : state) {
    std::uint64_t found = 0;
    for (std::uint32_t id : ids) found += files.find(id) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ids.size()));
}

template <typename Links>
void BM_ChildrenOfEveryFolder(benchmark::State& state) {
  const Walk& walk = scan_walk();
  static Links links = [&] {
    Links l;
    for (const ChildLink& link : walk.links) l.add(link);
    l.finish();
    return l;
  }();
  for (auto _ : state) {
    std::size_t children = 0;
    for (std::uint32_t folder : walk.folders) children += links.count_children(folder);
    benchmark::DoNotOptimize(children);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * walk.folders.size()));
}

BENCHMARK(BM_InsertAscendingIds<TTreeFiles>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAscendingIds<MapFiles>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAscendingIds<VectorFiles>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLinksInScanOrder<TTreeLinks>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLinksInScanOrder<MapLinks>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLinksInScanOrder<VectorLinks>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSearch<TTreeFiles>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSearch<MapFiles>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomSearch<VectorFiles>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildrenOfEveryFolder<TTreeLinks>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildrenOfEveryFolder<MapLinks>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildrenOfEveryFolder<VectorLinks>)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
