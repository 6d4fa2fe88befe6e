/*
 * Checks the benchmark's support code with no search run: the command-line parser and its usage
 * errors, the query-file reader, the path-list loader that builds a FileDb, the index size
 * measure, the one-line JSON report and the median. Each test builds its input inline and checks
 * the exact values or the error text that come back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bench/bench_options.hpp"
#include "bench/bench_report.hpp"
#include "bench/index_stats.hpp"
#include "bench/path_list.hpp"

namespace korvane::bench {
namespace {

using ::testing::HasSubstr;

// Lets each test write its arguments as a brace list; the parser's BenchUsageError is left to
// reach the caller.
BenchOptions parse(std::vector<std::string_view> args) {
  return parse_bench_options(args);
}

TEST(BenchOptions, ReadsEveryOption) {
  const BenchOptions options =
      parse({"--paths", "p.txt", "--query", "abc", "--query", "a b", "--queries", "q.txt", "--runs",
             "3", "--sequential", "--results"});
  EXPECT_EQ(options.paths, "p.txt");
  // With --paths given, root stays unset, since only one of the two may be given.
  EXPECT_FALSE(options.root);
  EXPECT_EQ(options.queries, (std::vector<std::string>{"abc", "a b"}));
  EXPECT_EQ(options.queries_file, "q.txt");
  EXPECT_EQ(options.runs, 3u);
  EXPECT_TRUE(options.sequential);
  EXPECT_TRUE(options.results);

  // Runs is 5 when --runs is absent, and both flags are off.
  const BenchOptions defaults = parse({"--root", "/tmp"});
  EXPECT_EQ(defaults.root, "/tmp");
  EXPECT_EQ(defaults.runs, 5u);
  EXPECT_FALSE(defaults.sequential || defaults.results);
}

TEST(BenchOptions, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;
  };
  const std::vector<Case> cases = {
      {{}, "exactly one of --root DIR and --paths FILE"},
      {{"--root", "a", "--paths", "b"}, "exactly one of"},
      {{"--root", "a", "--root", "b"}, "--root given twice"},
      {{"--root"}, "--root needs a value"},
      {{"--root", "a", "--runs", "0"}, "--runs needs a whole number from 1"},
      {{"--root", "a", "--runs", "2x"}, "--runs needs a whole number from 1"},
      {{"--root", "a", "--runs", "-1"}, "--runs needs a whole number from 1"},
      {{"--root", "a", "--query", ""}, "--query needs a non-empty query"},
      {{"--root", "a", "--verbose"}, "unknown argument \"--verbose\""},
  };
  // Every case must throw BenchUsageError; a case that parses is a failure, and the message only
  // has to contain the expected text.
  for (const Case& c : cases) {
    try {
      parse(c.args);
      ADD_FAILURE() << "accepted, expected: " << c.error;
    } catch (const BenchUsageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(std::string(c.error)));
    }
  }
}

TEST(BenchOptions, QueryFilesSkipBlankLinesAndKeepSpaces) {
  // The "\r" before "\n" is dropped, the empty line is skipped and the spaces around " a b " are
  // kept.
  EXPECT_EQ(parse_query_lines("abc\r\n\n a b \nlast"),
            (std::vector<std::string>{"abc", " a b ", "last"}));
}

// Folders are known from every path through them, wherever their own line
// stands; ids follow first appearance from 2; leading, doubled and trailing
// "/" mean nothing more; bad UTF-8 is replaced.
TEST(PathList, BuildsTheTreeThePathsDescribe) {
  FileDb db;
  const std::size_t entries =
      add_path_list(db, "", "a/b\n/a/b/c.txt\nz//y/\n\nz/y\nbad\xFF\nnew/\n");
  // Eight entries: the root (id 0) plus the seven ids 2 to 8, one for each distinct folder or file
  // the lines name.
  EXPECT_EQ(entries, 8u);
  struct Entry {
    FileId id;
    std::string path;
    bool is_folder;
  };
  const std::vector<Entry> expected = {
      {0, "", true},
      {2, "/a", true},
      {3, "/a/b", true},
      {4, "/a/b/c.txt", false},
      {5, "/z", true},
      {6, "/z/y", true},
      {7, "/bad\xEF\xBF\xBD", false},
      {8, "/new", true},
  };
  for (const Entry& e : expected) {
    SCOPED_TRACE(e.path);
    EXPECT_EQ(db.full_path(e.id), e.path);
    EXPECT_EQ(db.get(e.id).is_folder(), e.is_folder);
  }
  EXPECT_FALSE(db.file_id_exists(9));
  // The root's children in ascending id: a, z, bad and new; b, c.txt and y sit lower in the tree.
  EXPECT_EQ(db.get(0).child_ids(), (std::vector<FileId>{2, 5, 7, 8}));
}

// The count covers the root and every entry; the bytes cover at least the
// item arrays, and a name too long to live inline adds its own block.
TEST(IndexStats, CountsEntriesAndTheirMemory) {
  FileDb short_names, long_names;
  add_path_list(short_names, "r", "a/b\nc\n");
  add_path_list(long_names, "r", "a/b\n" + std::string(100, 'c') + "\n");
  const SubtreeSummaries none;
  const IndexStats small = measure_index(short_names, none);
  // Four entries with root "r": the root, a, b and c.
  EXPECT_EQ(small.entries, 4u);
  EXPECT_GE(small.bytes, 4 * (sizeof(FileItem) + sizeof(ChildLink)));
  // The only difference is the 100-character name, so the bytes grow by exactly its length while
  // the short names add nothing.
  EXPECT_EQ(measure_index(long_names, none).bytes, small.bytes + 100);
}

TEST(BenchReport, WritesOneJsonLineThatReadsBack) {
  // In the order the keys are checked below: entries, scan_ms, index_bytes, rss_bytes, threads,
  // then the query list.
  BenchReport report{3, 1.5, 100, 4096, 8, {}};
  report.queries.push_back(
      {"q\"\xFF", 1, 2, 0.25, 0.5, std::vector<ResultRow>{{"/a\\b", 0.1 + 0.2, {0, 3}}}});
  // A query with no result list writes no "results" key at all.
  report.queries.push_back({"none", 0, 0, 0, 0, std::nullopt});
  const std::string line = to_json_line(report);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"entries", "scan_ms", "index_bytes", "rss_bytes",
                                            "threads", "queries"}));
  const auto& first = json["queries"][0];
  EXPECT_EQ(first["query"], "q\"\xEF\xBF\xBD");
  EXPECT_EQ(first["total_trying_to_insert"], 2);
  EXPECT_EQ(first["median_ms"].get<double>(), 0.5);
  EXPECT_EQ(first["results"][0]["path"], "/a\\b");
  EXPECT_EQ(first["results"][0]["score"].get<double>(), 0.1 + 0.2);  // bit for bit
  EXPECT_EQ(first["results"][0]["positions"], nlohmann::json({0, 3}));
  EXPECT_FALSE(json["queries"][1].contains("results"));
}

TEST(BenchReport, MedianOfOddAndEvenCounts) {
  EXPECT_EQ(median({3.0, 1.0, 2.0}), 2.0);
  // An even count averages the middle two: 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
  EXPECT_EQ(median({4.0, 1.0, 3.0, 2.0}), 2.5);
}

}  // namespace
}  // namespace korvane::bench
