#include "commands.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "command_fixture.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

using nlohmann::json;
using testing::Commands;
using testing::TempFolder;

json summary(std::uint64_t count, const std::string& query) {
  return {{"count", count}, {"query", query}};
}

// Runs `body` and returns what it printed on standard output.
template <typename Body>
std::string printed(Body&& body) {
  ::testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

// The flags a detail must carry for a path whose characters at `matched` were matched.
std::vector<bool> flags(std::size_t n, std::initializer_list<std::size_t> matched) {
  std::vector<bool> out(n);
  for (std::size_t p : matched) out.at(p) = true;
  return out;
}

TEST(LoadDb, ScansOnceAndKeepsTheFirstDatabaseAndItsResults) {
  TempFolder first, second;
  first.file("sub/zq.txt");
  second.file("xj.txt");
  Commands commands;

  testing::Reply reply;
  EXPECT_EQ(printed([&] {
              reply = commands.invoke("load_db", {{"root", first.path()}});
            }),
            "load_db\n");
  EXPECT_EQ(reply.value, summary(0, ""));
  EXPECT_TRUE(commands.window.events.empty()) << "a small folder reports no progress";

  ASSERT_EQ(commands.invoke("search_db", {{"query", "zq"}}).value, summary(1, "zq"));
  const json detail = commands.invoke("get_result_detail", {{"index", 0}}).value;
  EXPECT_EQ(detail["path"], first.path() + "/sub/zq.txt");

  EXPECT_EQ(printed([&] {
              reply = commands.invoke("load_db", {{"root", second.path()}});
            }),
            "load_db\nexisting, skip...\n");
  EXPECT_EQ(reply.value, summary(0, ""));
  EXPECT_EQ(commands.invoke("get_result_detail", {{"index", 0}}).value, detail);
  EXPECT_EQ(commands.invoke("search_db", {{"query", "xj"}}).value, summary(0, "xj"))
      << "the second folder must not have been scanned";
}

// An unreadable root leaves the root alone in the database, and the root is a
// result like any other entry: its path and its name are the stored root.
TEST(LoadDb, UnreadableRootGivesTheRootAloneWhichCanBeFound) {
  TempFolder folder;
  const std::string root = folder.path() + "/wyx";  // never created
  Commands commands;
  EXPECT_EQ(commands.invoke("load_db", {{"root", root + "/"}}).value, summary(0, ""));
  ASSERT_EQ(commands.invoke("search_db", {{"query", "wyx"}}).value, summary(1, "wyx"));

  const json detail = commands.invoke("get_result_detail", {{"index", 0}}).value;
  const std::size_t n = char_count(root);
  const std::vector<bool> expected = flags(n, {n - 3, n - 2, n - 1});
  EXPECT_EQ(detail["path"], root);
  EXPECT_EQ(detail["file_name"], root);
  EXPECT_EQ(detail["is_folder"], true);
  EXPECT_EQ(detail["path_matches"], json(expected));
  EXPECT_EQ(detail["file_name_matches"], json(expected));
}

TEST(SearchDb, KeepsTheBestFiftyAndAnswersDetailsByIndex) {
  TempFolder folder;
  for (int i = 0; i < 60; ++i) folder.file("many/zq" + std::to_string(i));
  folder.file("many/zq-folder/inside");
  Commands commands;
  commands.invoke("load_db", {{"root", folder.path()}});

  ASSERT_EQ(commands.invoke("search_db", {{"query", "zq"}}).value, summary(50, "zq"));
  const std::uint64_t past[] = {50, 51, UINT64_MAX};
  for (std::uint64_t index : past) {
    EXPECT_EQ(commands.invoke("get_result_detail", {{"index", index}}).value, nullptr) << index;
  }
  for (std::uint64_t index = 0; index < 50; ++index) {
    const json detail = commands.invoke("get_result_detail", {{"index", index}}).value;
    ASSERT_TRUE(detail.is_object()) << index;
    const std::string path = detail["path"], name = detail["file_name"];
    EXPECT_EQ(path, folder.path() + "/many/" + name);
    EXPECT_EQ(detail["is_folder"], name == "zq-folder");
    // z and q are the name's first two characters and occur nowhere else on the path.
    const std::size_t start = char_count(path) - char_count(name);
    EXPECT_EQ(detail["path_matches"], json(flags(char_count(path), {start, start + 1})));
    EXPECT_EQ(detail["file_name_matches"], json(flags(char_count(name), {0, 1})));
  }
  const json first = commands.invoke("get_result_detail", {{"index", 0}}).value;

  // The empty query answers at once and keeps the results of the last search.
  EXPECT_EQ(commands.invoke("search_db", {{"query", ""}}).value, summary(0, ""));
  EXPECT_EQ(commands.invoke("get_result_detail", {{"index", 0}}).value, first);

  // A query that matches nothing replaces them with nothing.
  EXPECT_EQ(commands.invoke("search_db", {{"query", "jw"}}).value, summary(0, "jw"));
  EXPECT_EQ(commands.invoke("get_result_detail", {{"index", 0}}).value, nullptr);
}

TEST(GetResultDetail, FlagsCountCharactersNotBytes) {
  TempFolder folder;
  // Two characters above U+FFFF: four bytes and two UTF-16 units each, one flag each.
  const std::string name = "\U0001F600\U0001F389zq.txt";
  folder.file("uu/" + name);
  Commands commands;
  commands.invoke("load_db", {{"root", folder.path()}});
  ASSERT_EQ(commands.invoke("search_db", {{"query", "zq"}}).value, summary(1, "zq"));

  const json detail = commands.invoke("get_result_detail", {{"index", 0}}).value;
  const std::string path = folder.path() + "/uu/" + name;
  const std::size_t n = char_count(path);  // the root's ASCII characters, "/uu/" and 8
  EXPECT_EQ(detail["path"], path);
  EXPECT_EQ(detail["file_name"], name);
  EXPECT_EQ(detail["path_matches"], json(flags(n, {n - 6, n - 5})));
  EXPECT_EQ(detail["file_name_matches"], json(flags(8, {2, 3})));
}

// The bitmap holds positions 0 to 255 only: a match on a later character is
// found but never flagged.
TEST(GetResultDetail, NeverFlagsPositionsFrom256On) {
  TempFolder folder;
  const std::string dir(200, 'u');
  const std::size_t prefix = char_count(folder.path()) + 1 + dir.size() + 1;
  ASSERT_LT(prefix, 290u);
  const std::string name = std::string(300 - prefix - 2, 'u') + "zq";
  folder.file(dir + "/" + name);
  Commands commands;
  commands.invoke("load_db", {{"root", folder.path()}});
  ASSERT_EQ(commands.invoke("search_db", {{"query", "zq"}}).value, summary(1, "zq"));

  const json detail = commands.invoke("get_result_detail", {{"index", 0}}).value;
  EXPECT_EQ(detail["path"], folder.path() + "/" + dir + "/" + name);
  EXPECT_EQ(detail["path_matches"], json(std::vector<bool>(300, false)));
  EXPECT_EQ(detail["file_name_matches"], json(std::vector<bool>(char_count(name), false)));
}

// Searches replace the results while details are read from other threads:
// each detail must come whole from one set of results, never from an array a
// search is replacing. Under the sanitizer build a read outside the mutex
// shows up as a use of freed memory.
TEST(Commands, SearchesAndDetailsFromManyThreadsStayConsistent) {
  TempFolder folder;
  const std::string letters = "zqxjwyfhu";
  for (char a : letters) {
    for (char b : letters) folder.file(std::string("s") + a + "/" + a + b + "-" + b);
  }
  Commands commands;
  commands.invoke("load_db", {{"root", folder.path()}});
  DbStateContainer& state = commands.db_state();

  std::atomic<int> searchers_left{2}, details{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 100; ++round) {
        const std::string query{letters[(t + round) % letters.size()], '-'};
        EXPECT_EQ(search_db(query, state).query, query);
      }
      --searchers_left;
    });
  }
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // On a loaded machine the searchers may finish before a reader runs at
      // all; the last search keeps its hits, so reading on until one detail
      // was seen still ends.
      for (std::uint64_t index = 0; searchers_left > 0 || details == 0; index = (index + 1) % 20) {
        const std::optional<SearchResultDetail> detail = get_result_detail(index, state);
        if (!detail) continue;  // the search of the moment kept fewer results
        ++details;
        const std::size_t n = char_count(detail->path), m = char_count(detail->file_name);
        ASSERT_EQ(detail->path_matches.size(), n);
        ASSERT_EQ(detail->file_name_matches.size(), m);
        ASSERT_TRUE(detail->path.ends_with("/" + detail->file_name));
        EXPECT_TRUE(std::equal(detail->file_name_matches.begin(), detail->file_name_matches.end(),
                               detail->path_matches.end() - m));
        // Every query is one letter and "-", each of which occurs once on a matching path.
        EXPECT_EQ(std::count(detail->path_matches.begin(), detail->path_matches.end(), true), 2);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(details.load(), 0);
}

// Two loads that overlap both scan and both answer; the state ends with one
// of the two databases whole and no results, never a mix.
TEST(LoadDb, OverlappingLoadsLeaveOneWholeDatabase) {
  TempFolder first, second;
  for (int i = 0; i < 300; ++i) {
    first.file("f/zq" + std::to_string(i));
    second.file("s/xj" + std::to_string(i));
  }
  DbStateContainer state;
  testing::RecordingWindow window;
  std::thread other([&] { load_db(second.path(), state, window); });
  load_db(first.path(), state, window);
  other.join();

  EXPECT_TRUE(state.state.lock()->value().results.empty());
  const std::uint64_t firsts = search_db("zq", state).count, seconds = search_db("xj", state).count;
  EXPECT_EQ(firsts + seconds, 50u) << "exactly one of the two folders is searched";
}

}  // namespace
}  // namespace korvane
