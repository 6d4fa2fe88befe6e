#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::bench {

inline constexpr std::string_view BENCH_USAGE =
    "usage: db-search-bench (--root DIR | --paths FILE) [--query Q]... [--queries FILE] "
    "[--runs N] [--sequential] [--results]";

// The command line of db-search-bench.
struct BenchOptions {
  std::optional<std::string> root;   // scan this folder
  std::optional<std::string> paths;  // or build the database from this path list
  std::vector<std::string> queries;  // from --query, in order
  std::optional<std::string> queries_file;
  unsigned runs = 5;
  bool sequential = false;
  bool results = false;
};

// A command line that db-search-bench cannot run; what() says why.
struct BenchUsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Exactly one of --root and
// --paths; --runs a whole number from 1; no empty query.
BenchOptions parse_bench_options(std::span<const std::string_view> args);

// The queries of a --queries file: one a line, blank lines skipped, a final
// carriage return dropped.
std::vector<std::string> parse_query_lines(std::string_view text);

}  // namespace korvane::bench
