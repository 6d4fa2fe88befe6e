/*
 * Writes a BenchReport as a single JSON line, building the text by hand with fmt and using
 * nlohmann::json only to quote strings. Also computes the median of run times. to_json_line writes
 * the outer object, append_query writes each query object, and append_query calls append_result
 * for each row only when results were kept.
 */
#include "bench/bench_report.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace korvane::bench {
namespace {

std::string json_string(const std::string& text) {
  // Compact output (indent -1) with ensure_ascii false; invalid UTF-8 becomes U+FFFD instead of
  // making dump throw.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void append_result(std::string& out, const ResultRow& row) {
  // Doubled braces are literal braces in fmt; the positions are joined with "," inside the
  // brackets.
  out += fmt::format(R"({{"path":{},"score":{:.17g},"positions":[{}]}})", json_string(row.path),
                     row.score, fmt::join(row.positions, ","));
}

void append_query(std::string& out, const QueryReport& query) {
  out += fmt::format(
      R"({{"query":{},"count":{},"total_trying_to_insert":{},"min_ms":{:.3f},"median_ms":{:.3f})",
      json_string(query.query), query.count, query.total_trying_to_insert, query.min_ms,
      query.median_ms);
  if (query.results) {
    out += R"(,"results":[)";
    for (std::size_t i = 0; i < query.results->size(); ++i) {
      if (i != 0) out += ',';
      append_result(out, (*query.results)[i]);
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

// Takes the times by value, so sorting leaves the caller's vector in run order.
double median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  const std::size_t mid = times.size() / 2;
  // For {3,1,2}: sorted {1,2,3}, mid 1, gives 2. For {4,1,3,2}: sorted {1,2,3,4}, mid 2, gives
  // (2+3)/2 = 2.5.
  return times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2;
}

std::string to_json_line(const BenchReport& report) {
  std::string out = fmt::format(
      R"({{"entries":{},"scan_ms":{:.3f},"index_bytes":{},"rss_bytes":{},"threads":{},"queries":[)",
      report.entries, report.scan_ms, report.index_bytes, report.rss_bytes, report.threads);
  for (std::size_t i = 0; i < report.queries.size(); ++i) {
    if (i != 0) out += ',';
    append_query(out, report.queries[i]);
  }
  out += "]}";
  return out;
}

}  // namespace korvane::bench
