// Nanoseconds per call of fold_char and pinyin_readings over names of three
// kinds of text. Run by hand: build/bin/korvane_tables_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzzy/fold.hpp"
#include "pinyin/pinyin.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

const std::vector<char32_t>& sample(int kind) {
  static const std::vector<char32_t> samples[] = {
      decode_utf8("Documents/projects/korvane/src/fuzzy/fold_table.cpp README.md build.ninja"),
      decode_utf8("Café Müller/Été à Genève/Ærøskøbing – Ångström naïve façade über"),
      decode_utf8("我的文档/长城照片/著作权登记表/行政区划代码/乐谱与和声学笔记"),
  };
  return samples[kind];
}

// Calls `lookup` on every character of the sample named by the benchmark's
// argument; the figure per item is the time of one call.
template <typename Lookup>
void run_over_sample(benchmark::State& state, Lookup lookup) {
  static const char* const names[] = {"ASCII", "Latin-1", "CJK"};
  const auto& text = sample(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (char32_t c : text) benchmark::DoNotOptimize(lookup(c));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetLabel(names[state.range(0)]);
}

void BM_FoldChar(benchmark::State& state) {
  run_over_sample(state, [](char32_t c) { return fold_char(c); });
}
BENCHMARK(BM_FoldChar)->DenseRange(0, 2);

void BM_PinyinReadings(benchmark::State& state) {
  run_over_sample(state, [](char32_t c) { return pinyin_readings(c); });
}
BENCHMARK(BM_PinyinReadings)->DenseRange(0, 2);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
