/*
 * Turns the benchmark's command-line words into BenchOptions and splits a queries file into
 * queries. Anything it cannot accept raises BenchUsageError with the reason. Words are read left
 * to right, and an option that takes a value consumes the next word. The choice between --root and
 * --paths is checked only after every word is read.
 */
#include "bench/bench_options.hpp"

#include <charconv>

#include "bench/lines.hpp"

namespace korvane::bench {
namespace {

unsigned parse_runs(std::string_view text) {
  unsigned runs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), runs);
  // from_chars takes no sign for an unsigned type, so "-1" and "+5" fail here. "12x" fails the end
  // check, a value beyond unsigned fails as out of range, and "0" fails the last test.
  if (error != std::errc{} || end != text.data() + text.size() || runs == 0) {
    throw BenchUsageError("--runs needs a whole number from 1, not \"" + std::string(text) + "\"");
  }
  return runs;
}

}  // namespace

BenchOptions parse_bench_options(std::span<const std::string_view> args) {
  BenchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Advances i past the value it returns, so the value is never read as an option of its own; an
    // option given as the last word has no value and throws.
    auto value = [&]() -> std::string {
      if (i + 1 == args.size()) throw BenchUsageError(std::string(arg) + " needs a value");
      return std::string(args[++i]);
    };
    auto set_once = [&](std::optional<std::string>& slot) {
      if (slot) throw BenchUsageError(std::string(arg) + " given twice");
      slot = value();
    };
    if (arg == "--root") {
      set_once(options.root);
    } else if (arg == "--paths") {
      set_once(options.paths);
    } else if (arg == "--queries") {
      set_once(options.queries_file);
    } else if (arg == "--query") {
      // --query may repeat; each one is appended, so queries keep their command-line order.
      std::string query = value();
      if (query.empty()) throw BenchUsageError("--query needs a non-empty query");
      options.queries.push_back(std::move(query));
    } else if (arg == "--runs") {
      // Unlike --root, --paths and --queries, --runs may repeat, and the last one given wins.
      options.runs = parse_runs(value());
    } else if (arg == "--sequential") {
      options.sequential = true;
    } else if (arg == "--results") {
      options.results = true;
    } else {
      throw BenchUsageError("unknown argument \"" + std::string(arg) + "\"");
    }
  }
  // Both given or neither given gives equal has_value results, and either case is refused.
  if (options.root.has_value() == options.paths.has_value()) {
    throw BenchUsageError("give exactly one of --root DIR and --paths FILE");
  }
  return options;
}

std::vector<std::string> parse_query_lines(std::string_view text) {
  std::vector<std::string> queries;
  for_each_line(text, [&](std::string_view line) {
    // for_each_line has already dropped a trailing "\r", so a line holding only "\r" is skipped as
    // blank.
    if (!line.empty()) queries.emplace_back(line);
  });
  return queries;
}

}  // namespace korvane::bench
