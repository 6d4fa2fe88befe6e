// Cost of one component match: nanoseconds and heap allocations per name, for
// ASCII names, names with accents and Chinese names, against queries of 1, 3,
// 8 and 20 characters. Files go through the pre-check first; folders are
// always scored. Run by hand: build/bin/korvane_fuzzy_bench

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "fuzzy/fuzzy_match.hpp"

namespace korvane {
namespace {

// Deterministic names made of words of one kind.
std::vector<std::string> make_names(const std::vector<std::string>& words,
                                    const std::vector<std::string>& joins, std::size_t count) {
  std::vector<std::string> names;
  // A fixed seed makes every run produce the same 1000 names per kind, so figures stay comparable
  // from one run to the next.
  std::uint64_t seed = 12345;
  const auto next = [&seed](std::size_t bound) {
    // 64-bit linear congruential step; unsigned arithmetic wraps modulo 2^64.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // Shifting by 33 keeps the top 31 bits, which vary more than the low bits of such a generator.
    // The modulo needs a nonzero bound, so words and joins must not be empty.
    return static_cast<std::size_t>((seed >> 33) % bound);
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = words[next(words.size())];
    // 1 + next(3) adds one to three further words, so a name has two to four words. For example,
    // next(3) returning 2 gives w = 3 and a name with 4 words and 3 joins.
    for (std::size_t w = 1 + next(3); w > 0; --w) {
      name += joins[next(joins.size())];
      name += words[next(words.size())];
    }
    names.push_back(std::move(name));
  }
  return names;
}

struct NameSet {
  std::vector<std::string> names;
  std::array<std::string, 4> queries;  // 1, 3, 8 and 20 characters
};

// The sets are built once, on the first call, and that call comes before the timed loop. kind must
// be 0, 1 or 2, which are the values ArgsProduct passes.
const NameSet& name_set(int kind) {
  static const std::array<NameSet, 3> sets{{
      {make_names({"report", "final", "src", "main", "test", "README", "Makefile", "config", "2023",
                   "backup", "photo", "IMG", "data", "notes", "draft", "v2"},
                  {"_", "-", ".", " ", ""}, 1000),
       {"r", "rep", "repfinal", "report_final_backup_"}},
      {make_names({"caf\u00E9", "r\u00E9sum\u00E9", "\u00C9t\u00E9", "na\u00EFve", "se\u00F1or",
                   "Stra\u00DFe", "M\u00FCnchen", "ni\u00F1o", "fa\u00E7ade", "d\u00E9j\u00E0",
                   "photo", "notes"},
                  {"_", "-", ".", " "}, 1000),
       {"c", "caf", "cafe_res", "cafe_resume_ete_naiv"}},
      {make_names({"\u5317\u4EAC", "\u5927\u5B66", "\u62A5\u544A", "\u957F\u57CE", "\u7167\u7247",
                   "\u6587\u6863", "\u603B\u7ED3", "\u8BA1\u5212", "2023", "\u6700\u7EC8\u7248"},
                  {"_", "-", ".", ""}, 1000),
       {"b", "bjd", "beijingd", "beijingdaxuebaogaozj"}},
  }};
  return sets[static_cast<std::size_t>(kind)];
}

// Args: name kind (0 ASCII, 1 accents, 2 Chinese), query length index, is_file.
void BM_MatchComponent(benchmark::State& state) {
  const NameSet& set = name_set(static_cast<int>(state.range(0)));
  const Query query(set.queries[static_cast<std::size_t>(state.range(1))]);
  const bool is_file = state.range(2) != 0;
  const CharMatchTable table = build_char_table(query);
  // A parent as the search passes it to a folder's children.
  MatchState parent(query.char_count, std::numeric_limits<std::uint64_t>::max());
  // Both components are matched as folders, which are always scored, so the optional is taken to
  // hold a value.
  parent = *match_component("home", query, parent, false, table);
  parent = *match_component("/", query, parent, false, table);
  parent.cells.back().clear();

  std::uint64_t scored = 0;
  // The counter is read after setup, so only allocations made during the timed loop count.
  const std::uint64_t before = heap_allocations();
  for (auto _ : state) {
    for (const std::string& name : set.names) {
      auto result = match_component(name, query, parent, is_file, table);
      // Folders always score, while files score only when they get past the pre-check, so this
      // separates cost per name from cost per score.
      scored += result.has_value();
      benchmark::DoNotOptimize(result);
    }
  }
  const double components = static_cast<double>(state.iterations() * set.names.size());
  const double allocs = static_cast<double>(heap_allocations() - before);
  // An iteration-invariant rate of names.size() per iteration gives components per second, and
  // kInvert turns it into seconds per component.
  state.counters["ns/component"] = benchmark::Counter(
      static_cast<double>(set.names.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs/component"] = allocs / components;
  // A file query that matches no name leaves scored at 0, and this avoids dividing by it.
  state.counters["allocs/scored"] = scored == 0 ? 0.0 : allocs / static_cast<double>(scored);
  state.counters["scored%"] = 100.0 * static_cast<double>(scored) / components;
  // char_count counts characters, not bytes; these queries are ASCII, so for example "rep" is
  // labelled q3.
  state.SetLabel(std::string(state.range(0) == 0   ? "ascii"
                             : state.range(0) == 1 ? "accents"
                                                   : "chinese") +
                 " q" + std::to_string(query.char_count) + (is_file ? " file" : " folder"));
}
// The product covers 3 kinds × 4 query lengths × 2 modes, 24 cases, with files run before folders.
BENCHMARK(BM_MatchComponent)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}, {1, 0}});

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
