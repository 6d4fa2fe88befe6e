#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "allocation_failure.hpp"
#include "command_fixture.hpp"
#include "payloads.hpp"
#include "shell/core/serial_queue.hpp"

namespace korvane {
namespace {

using nlohmann::json;
using testing::Commands;
using testing::TempFolder;

std::string invalid(const std::string& key, const std::string& cmd, const std::string& why) {
  return "invalid args `" + key + "` for command `" + cmd + "`: " + why;
}
std::string missing(const std::string& key, const std::string& cmd) {
  return invalid(key, cmd, "command " + cmd + " missing required key " + key);
}
std::string wrong_type(const std::string& key, const std::string& cmd, const std::string& text) {
  return invalid(key, cmd, "[json.exception.type_error.302] " + text);
}

// Every invocation here comes before any database is loaded, with arguments
// parsed from the text the page would send, so their JSON kinds are the real ones.
TEST(HandleInvoke, AnswersOrRejectsEachInvocation) {
  const std::string not_u64 = "type must be unsigned integer, but is ";
  struct Case {
    std::string cmd;
    std::string args;
    bool ok;
    json reply;  // the reply, or the rejection text
  } cases[] = {
      {"open_db", R"({"root": "/x"})", false, "command open_db not found"},
      {"Load_db", R"({"root": "/x"})", false, "command Load_db not found"},
      {"search_db ", R"({"query": "x"})", false, "command search_db  not found"},
      {"", "{}", false, "command  not found"},

      {"load_db", R"({"root": null})", false,
       wrong_type("root", "load_db", "type must be string, but is null")},
      {"load_db", "{}", false, missing("root", "load_db")},

      {"search_db", "{}", false, missing("query", "search_db")},
      {"search_db", R"({"Query": "x"})", false, missing("query", "search_db")},
      {"search_db", R"({"query": 5})", false,
       wrong_type("query", "search_db", "type must be string, but is number")},
      {"search_db", R"({"query": ""})", true, json::parse(R"({"count": 0, "query": ""})")},
      // Nothing is loaded yet: a query finds nothing.
      {"search_db", R"({"query": "zq", "index": 3})", true,
       json::parse(R"({"count": 0, "query": "zq"})")},
      {"search_db", R"({"query": " "})", true, json::parse(R"({"count": 0, "query": " "})")},

      {"get_result_detail", "{}", false, missing("index", "get_result_detail")},
      {"get_result_detail", R"({"index": -1})", false,
       invalid("index", "get_result_detail",
               "[json.exception.out_of_range.406] number -1 is out of range for unsigned "
               "integer")},
      {"get_result_detail", R"({"index": 1.5})", false,
       wrong_type("index", "get_result_detail", not_u64 + "floating-point number")},
      {"get_result_detail", R"({"index": 2.0})", false,
       wrong_type("index", "get_result_detail", not_u64 + "floating-point number")},
      {"get_result_detail", R"({"index": 2e0})", false,
       wrong_type("index", "get_result_detail", not_u64 + "floating-point number")},
      // One past the largest index is no longer an integer to the reader.
      {"get_result_detail", R"({"index": 18446744073709551616})", false,
       wrong_type("index", "get_result_detail", not_u64 + "floating-point number")},
      {"get_result_detail", R"({"index": "3"})", false,
       wrong_type("index", "get_result_detail", not_u64 + "string")},
      {"get_result_detail", R"({"index": null})", false,
       wrong_type("index", "get_result_detail", not_u64 + "null")},
      {"get_result_detail", R"({"index": true})", false,
       wrong_type("index", "get_result_detail", not_u64 + "boolean")},
      {"get_result_detail", R"({"index": [0]})", false,
       wrong_type("index", "get_result_detail", not_u64 + "array")},
      {"get_result_detail", R"({"index": 0})", true, nullptr},
      {"get_result_detail", R"({"index": -0})", true, nullptr},
      {"get_result_detail", R"({"index": 18446744073709551615, "query": 1})", true, nullptr},

      // Arguments that are no object have no keys at all.
      {"load_db", R"(["/x"])", false, missing("root", "load_db")},
      {"search_db", R"(["zq"])", false, missing("query", "search_db")},
      {"get_result_detail", "[0]", false, missing("index", "get_result_detail")},
      {"get_result_detail", "0", false, missing("index", "get_result_detail")},
      {"search_db", "null", false, missing("query", "search_db")},
  };

  Commands commands;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmd + " " + c.args);
    testing::Reply reply = commands.invoke(c.cmd, json::parse(c.args));
    EXPECT_EQ(reply.ok, c.ok);
    EXPECT_EQ(reply.value, c.reply);
  }
  // A rejected load scans nothing, and the rest never needed a database.
  EXPECT_FALSE(commands.db_state().state.lock()->has_value());
  EXPECT_FALSE(commands.registry.get<SettingsStateContainer>().settings.lock()->has_value());
}

TEST(HandleInvoke, RejectionsLeaveTheStoredResultsAlone) {
  TempFolder folder;
  folder.file("zq.txt");
  Commands commands;
  ASSERT_TRUE(commands.invoke("load_db", {{"root", folder.path()}}).ok);
  ASSERT_EQ(commands.invoke("search_db", {{"query", "zq"}}).value["count"], 1);
  const json detail = commands.invoke("get_result_detail", {{"index", 0}}).value;
  ASSERT_TRUE(detail.is_object());

  EXPECT_FALSE(commands.invoke("search_db", {{"query", 5}}).ok);
  EXPECT_FALSE(commands.invoke("search_db", json::array({"jw"})).ok);
  EXPECT_FALSE(commands.invoke("load_db", {{"root", nullptr}}).ok);
  EXPECT_EQ(commands.invoke("get_result_detail", {{"index", 0}}).value, detail);
}

// A window that cannot take the scan's progress event, as when memory runs out.
class FailingWindow : public testing::RecordingWindow {
 public:
  bool emit(std::string_view, const json&) override { throw std::bad_alloc(); }
};

TEST(HandleInvoke, RejectsACommandThatFailsAndGoesOn) {
  TempFolder folder;
  // The scanner reports its progress at the 2000th entry.
  for (int i = 0; i < 2000; ++i) folder.file("f" + std::to_string(i));
  Commands commands;
  FailingWindow failing;
  const testing::Reply failed = commands.invoke("load_db", {{"root", folder.path()}}, &failing);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "command load_db failed: std::bad_alloc");
  EXPECT_FALSE(commands.db_state().state.lock()->has_value());

  // Nothing is left half done or locked: the same load then succeeds.
  EXPECT_TRUE(commands.invoke("load_db", {{"root", folder.path()}}).ok);
  EXPECT_EQ(commands.invoke("search_db", {{"query", "f1999"}}).value["count"], 1);
}

// A window that runs out of memory as it writes out a reply: the copy it
// would make of the reply fails, and so would anything else large.
class OutOfMemoryWindow : public testing::RecordingWindow {
 public:
  void reply(std::uint64_t callback, std::uint64_t error, bool ok, const json& value) override {
    if (ok) {
      testing::fail_large_allocations(LARGE);
      throw std::bad_alloc();
    }
    RecordingWindow::reply(callback, error, ok, value);
  }
  static constexpr std::size_t LARGE = 1 << 20;
};

TEST(HandleInvoke, AReplyThatMemoryCannotHoldIsRejectedAndTheNextCallRuns) {
  // The detail of a root named by 100,000 characters holds two arrays of
  // 100,000 flags, 1.6 MB each. Freeing such an array the JSON library's way
  // takes as much memory again, and a failure there ends the process.
  const std::string root = "/" + std::string(99999, 'q');
  Commands commands;
  ASSERT_TRUE(commands.invoke("load_db", {{"root", root}}).ok);
  ASSERT_EQ(commands.invoke("search_db", {{"query", "qqq"}}).value["count"], 1);

  // Memory runs out building the second array.
  testing::fail_large_allocations(OutOfMemoryWindow::LARGE, 1);
  const testing::Reply unbuilt = commands.invoke("get_result_detail", {{"index", 0}});
  testing::allow_all_allocations();
  EXPECT_FALSE(unbuilt.ok);
  EXPECT_EQ(unbuilt.value, "command get_result_detail failed: std::bad_alloc");

  // The reply is built, and memory runs out writing it to the window.
  OutOfMemoryWindow window;
  const testing::Reply unsent = commands.invoke("get_result_detail", {{"index", 0}}, &window);
  testing::allow_all_allocations();
  EXPECT_FALSE(unsent.ok);
  EXPECT_EQ(unsent.value, "command get_result_detail failed: std::bad_alloc");

  // The result stays, and with memory to spare the reply goes out.
  const testing::Reply detail = commands.invoke("get_result_detail", {{"index", 0}});
  ASSERT_TRUE(detail.ok);
  EXPECT_EQ(detail.value["path"], root);
  EXPECT_EQ(detail.value["file_name_matches"].size(), 100000u);
}

// A window short of memory for its next `failing` replies, rejections included.
class ShortOfMemoryWindow : public testing::RecordingWindow {
 public:
  explicit ShortOfMemoryWindow(int failing) : failing_(failing) {}
  void reply(std::uint64_t callback, std::uint64_t error, bool ok, const json& value) override {
    if (failing_-- > 0) throw std::bad_alloc();
    RecordingWindow::reply(callback, error, ok, value);
  }

 private:
  std::atomic<int> failing_;
};

// When even the rejection could not be written, what that threw left the
// dispatch thread and ended the process. The handler throws it, and the
// shell's queue rejects the call and goes on.
TEST(HandleInvoke, ARejectionThatCannotBeWrittenIsLeftToTheQueueToReject) {
  Commands commands;
  ShortOfMemoryWindow window(2);  // the first call's reply, then its rejection
  std::atomic<bool> last_ran = false;
  {
    shell::SerialQueue dispatch;
    for (const std::uint64_t callback : {1u, 3u}) {
      // As the shell posts an invocation.
      dispatch.post(
          [&, callback] {
            shell::Invocation invocation{"search_db",        {{"query", "x"}}, &window,
                                         &commands.registry, callback,         callback + 1};
            handle_invoke(invocation);
          },
          [&window, callback](const std::string& what) {
            window.reply(callback, callback + 1, false, "command search_db failed: " + what);
          });
    }
    dispatch.post([&] { last_ran = true; });
    while (!last_ran) std::this_thread::yield();
  }
  ASSERT_EQ(window.replies.size(), 2u);
  EXPECT_FALSE(window.replies[0].ok);
  EXPECT_EQ(window.replies[0].value, "command search_db failed: std::bad_alloc");
  EXPECT_TRUE(window.replies[1].ok);
  EXPECT_EQ(window.replies[1].value, (json{{"count", 0}, {"query", "x"}}));
}

TEST(Payloads, WriteTheirMembersInKeyOrder) {
  EXPECT_EQ(json(SearchResultSummary{}).dump(), R"({"count":0,"query":""})");
  EXPECT_EQ(json(SearchResultSummary{"a\\b", 50}).dump(), R"({"count":50,"query":"a\\b"})");

  const SearchResultDetail detail{
      "/d/ab", {false, false, false, true, false}, "ab", {true, false}, true};
  EXPECT_EQ(detail_reply(detail).dump(),
            R"({"file_name":"ab","file_name_matches":[true,false],"is_folder":true,)"
            R"("path":"/d/ab","path_matches":[false,false,false,true,false]})");
  // A root stored with the empty name (the file-system root) has no characters to flag.
  EXPECT_EQ(detail_reply(SearchResultDetail{}).dump(),
            R"({"file_name":"","file_name_matches":[],"is_folder":false,"path":"",)"
            R"("path_matches":[]})");
  EXPECT_EQ(detail_reply(std::nullopt).dump(), "null");
}

}  // namespace
}  // namespace korvane
