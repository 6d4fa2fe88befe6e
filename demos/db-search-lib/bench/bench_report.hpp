#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::bench {

struct ResultRow {
  std::string path;  // as FileDb::full_path gives it
  double score;
  std::vector<std::uint64_t> positions;  // the bitmap's set positions, ascending
};

struct QueryReport {
  std::string query;
  std::size_t count = 0;
  std::uint64_t total_trying_to_insert = 0;  // of the last run
  double min_ms = 0;
  double median_ms = 0;
  std::optional<std::vector<ResultRow>> results;  // only when asked for
};

struct BenchReport {
  std::size_t entries = 0;
  double scan_ms = 0;
  std::size_t index_bytes = 0;
  std::size_t rss_bytes = 0;
  unsigned threads = 0;
  std::vector<QueryReport> queries;
};

// The median of `times` (the mean of the two middle ones for an even count);
// 0 for none.
double median(std::vector<double> times);

// The report as one line of JSON, members in the order declared above.
// Scores carry 17 significant digits, so that they read back as the same
// double; text that is not valid UTF-8 is written with U+FFFD.
std::string to_json_line(const BenchReport& report);

}  // namespace korvane::bench
