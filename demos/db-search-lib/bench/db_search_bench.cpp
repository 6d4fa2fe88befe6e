// db-search-bench: builds a file database from a folder or a path list and
// times queries over it. The last line of standard output is a JSON report.

#include <oneapi/tbb/info.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_options.hpp"
#include "bench/bench_report.hpp"
#include "bench/index_stats.hpp"
#include "bench/path_list.hpp"
#include "db/file_db.hpp"
#include "db_search.hpp"
#include "scanner/scanner.hpp"
#include "window/window.hpp"

namespace {

using namespace korvane;
using namespace korvane::bench;
using Clock = std::chrono::steady_clock;

// The scanner's progress events have no page to go to here.
class NoWindow : public Window {
 public:
  // Accepts every event and drops it; nothing is shown while the scan runs.
  bool emit(std::string_view, const nlohmann::json&) override { return true; }
};

// Failures of the run itself, such as an unreadable file or a missing folder; main reports them
// with exit code 1, apart from usage errors, which get 2.
struct BenchFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string read_whole_file(const std::string& path) {
  // Checked first, so a folder gets its own message rather than the generic read failure.
  if (std::filesystem::is_directory(path)) throw BenchFailure("\"" + path + "\" is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BenchFailure("cannot read \"" + path + "\"");
  // Reads every byte to end of file unchanged; the binary mode keeps "\r\n" intact for
  // for_each_line to handle.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t resident_bytes() {
  // Linux only: the second field of statm is the resident page count. If the file cannot be read,
  // both counts stay 0 and the result is 0.
  std::ifstream statm("/proc/self/statm");
  std::size_t pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Fills `db` and its `summaries` and returns how long that took, in
// milliseconds: the summaries are part of making the database searchable.
double build_db(FileDb& db, SubtreeSummaries& summaries, const BenchOptions& options) {
  if (options.root) {
    if (!std::filesystem::is_directory(*options.root)) {
      throw BenchFailure("\"" + *options.root + "\" is not a folder");
    }
    NoWindow window;
    Scanner scanner(db);
    // The timer starts after the Scanner is built and stops before db.check, so only scanning and
    // building the summaries are counted.
    const Clock::time_point start = Clock::now();
    scanner.scan(*options.root, window);
    summaries = SubtreeSummaries(db);
    const double ms = ms_since(start);
    db.check();
    return ms;
  }
  // The list file is read before the clock starts, so file I/O is not in scan_ms.
  const std::string text = read_whole_file(*options.paths);
  const Clock::time_point start = Clock::now();
  // The empty root name makes full paths read "/a/b".
  add_path_list(db, "", text);
  summaries = SubtreeSummaries(db);
  return ms_since(start);
}

QueryReport run_query(const FileDb& db, const SubtreeSummaries& summaries, const std::string& query,
                      const BenchOptions& options) {
  QueryReport report;
  report.query = query;
  std::vector<double> times;
  SearchOutcome outcome;
  // parse_runs guarantees runs is at least 1, so times is never empty when min_element is
  // dereferenced.
  for (unsigned run = 0; run < options.runs; ++run) {
    const Clock::time_point start = Clock::now();
    outcome = search_file_db_counted(db, summaries, query, !options.sequential);
    times.push_back(ms_since(start));
  }
  // The count, the admission count and the result rows all come from the last run only.
  report.count = outcome.results.size();
  report.total_trying_to_insert = outcome.total_trying_to_insert;
  report.min_ms = *std::min_element(times.begin(), times.end());
  report.median_ms = median(times);
  if (options.results) {
    std::vector<ResultRow>& rows = report.results.emplace();
    for (const FuzzyFileResult& result : outcome.results) {
      ResultRow row{db.full_path(result.file_id), result.score, {}};
      for (const std::uint64_t p : result.position.iter()) row.positions.push_back(p);
      rows.push_back(std::move(row));
    }
  }
  return report;
}

int run(const BenchOptions& options) {
  // Command-line queries run first, then those of the queries file, in file order.
  std::vector<std::string> queries = options.queries;
  if (options.queries_file) {
    const std::vector<std::string> more = parse_query_lines(read_whole_file(*options.queries_file));
    queries.insert(queries.end(), more.begin(), more.end());
  }
  FileDb db;
  SubtreeSummaries summaries;
  BenchReport report;
  report.scan_ms = build_db(db, summaries, options);
  const IndexStats stats = measure_index(db, summaries);
  report.entries = stats.entries;
  report.index_bytes = stats.bytes;
  // The reported thread count is 1 for --sequential, otherwise oneTBB's default concurrency, not a
  // count of threads actually used.
  report.threads = options.sequential ? 1 : static_cast<unsigned>(tbb::info::default_concurrency());
  for (const std::string& query : queries) {
    report.queries.push_back(run_query(db, summaries, query, options));
  }
  // Measured after every query has run, so it reflects memory still held at the end.
  report.rss_bytes = resident_bytes();
  // The search prints its own lines to standard output before this, which is why the report comes
  // last; endl flushes it.
  std::cout << to_json_line(report) << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program name, as parse_bench_options expects.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    return run(parse_bench_options(args));
  } catch (const BenchUsageError& error) {
    std::cerr << "db-search-bench: " << error.what() << "\n" << BENCH_USAGE << "\n";
    // Exceptions of other types are not caught here and leave main unhandled.
    return 2;
  } catch (const BenchFailure& error) {
    std::cerr << "db-search-bench: " << error.what() << "\n";
    return 1;
  }
}
