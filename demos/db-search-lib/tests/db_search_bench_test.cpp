/*
 * Runs the built benchmark program as a child process, with the path given by DB_SEARCH_BENCH, and
 * checks its exit status and output. A good run must end with a JSON report line that matches a
 * small path list; bad arguments must fail with a prefixed message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace korvane::bench {
namespace {

using ::testing::HasSubstr;

struct ToolRun {
  int status;
  std::string output;
};

ToolRun run_tool(const std::string& args) {
  // Stderr is merged into the pipe so that usage errors show up in the output.
  const std::string command = std::string(DB_SEARCH_BENCH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer;
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    output.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  // A child stopped by a signal reports -1 rather than an exit code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(DbSearchBench, ReportsTheSearchOfAPathList) {
  const std::string dir = testing::TempDir();
  const std::string paths = dir + "/db_search_bench_paths.txt";
  const std::string queries = dir + "/db_search_bench_queries.txt";
  std::ofstream(paths) << "src/abc.txt\nsrc/zz\nabc/\n";
  std::ofstream(queries) << "zz\n";
  const ToolRun run = run_tool("--paths " + paths + " --query abc --queries " + queries +
                               " --runs 2 --sequential --results");
  ASSERT_EQ(run.status, 0) << run.output;
  // Searching back from size - 2 skips the final newline, so this takes the last line, the JSON
  // report.
  const std::string last = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
  const nlohmann::json json = nlohmann::json::parse(last);
  // Five entries: the root plus src, abc.txt, zz and abc.
  EXPECT_EQ(json["entries"], 5);
  EXPECT_EQ(json["threads"], 1);
  ASSERT_EQ(json["queries"].size(), 2u);
  const auto& abc = json["queries"][0];
  EXPECT_EQ(abc["query"], "abc");
  EXPECT_EQ(abc["count"], 2);
  EXPECT_EQ(abc["total_trying_to_insert"], 2);
  std::vector<std::string> found;
  for (const auto& result : abc["results"]) found.push_back(result["path"]);
  EXPECT_THAT(found, ::testing::UnorderedElementsAre("/src/abc.txt", "/abc"));
  EXPECT_EQ(json["queries"][1]["results"][0]["path"], "/src/zz");
  EXPECT_THAT(run.output, HasSubstr("Total trying to insert: 2\n"));
}

TEST(DbSearchBench, ExplainsBadArgumentsAndFailsThem) {
  // Each of these must give a non-zero exit status and a message that starts with the program's
  // name.
  for (const std::string args :
       {"", "--root", "--paths /nonexistent/paths.txt", "--root /nonexistent/folder", "--paths /",
        "--paths x --runs many"}) {
    SCOPED_TRACE(args);
    const ToolRun run = run_tool(args);
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr("db-search-bench: "));
  }
}

}  // namespace
}  // namespace korvane::bench
