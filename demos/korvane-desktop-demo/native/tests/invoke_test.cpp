/*
 * Tests the command-invocation helpers against a fake window that records each reply instead of
 * sending it. It covers reading a string argument, including the exact error texts; replies that
 * settle an invocation's own callback and error ids; and a registry that holds one value per type.
 * Every invocation here is built by one helper for command load_db with callback 7 and error 8, so
 * each reply can be checked against those two numbers.
 */
#include "shell/core/invoke.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

namespace korvane::shell {
namespace {

// One recorded reply call, in the order reply received its arguments.
struct Reply {
  std::uint64_t callback, error;
  bool ok;
  nlohmann::json value;
};

// Labels itself "main" and accepts and drops every event; only reply leaves a trace, appended in
// call order to replies.
class FakeWindow : public ShellWindow {
 public:
  std::string label() const override { return "main"; }
  bool emit(std::string_view, const nlohmann::json&) override { return true; }
  void reply(std::uint64_t callback, std::uint64_t error, bool ok,
             const nlohmann::json& value) override {
    replies.push_back({callback, error, ok, value});
  }
  std::vector<Reply> replies;
};

Invocation invocation(nlohmann::json args, FakeWindow& window) {
  // The 7 and 8 come back as the callback and error of a reply made from this invocation, as the
  // ShellReply test checks.
  return {"load_db", std::move(args), &window, nullptr, 7, 8};
}

TEST(ShellCommandArgString, ReadsStringsAndRejectsEverythingElse) {
  FakeWindow window;
  const std::string missing =
      "invalid args `root` for command `load_db`: command load_db missing required key root";
  struct Case {
    nlohmann::json args;
    std::optional<std::string> value;
    std::string error;
  } cases[] = {
      {{{"root", "/home/a"}, {"extra", 1}}, "/home/a", ""},
      {{{"root", ""}}, "", ""},
      {nlohmann::json::object(), std::nullopt, missing},
      {{{"Root", "/x"}}, std::nullopt, missing},
      {nlohmann::json::array({"root"}), std::nullopt, missing},
      {"root", std::nullopt, missing},
      {{{"root", nullptr}},
       std::nullopt,
       "invalid args `root` for command `load_db`: [json.exception.type_error.302] type must be "
       "string, but is null"},
      {{{"root", 5}},
       std::nullopt,
       "invalid args `root` for command `load_db`: [json.exception.type_error.302] type must be "
       "string, but is number"},
  };
  // Extra keys are ignored and an empty string counts as a value. The key match is case-sensitive,
  // so "Root" misses. Non-object args such as an array or a bare string read as missing, and null
  // or a number give the JSON library's type error after the argument and command names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Invocation inv = invocation(c.args, window);
    ArgResult<std::string> result = shell_command_arg_string(inv, "root");
    // Each case pairs nullopt with a non-empty error, so a failed read leaves value empty.
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(ShellReply, SettlesTheInvocationsOwnCallbacks) {
  FakeWindow window;
  Invocation inv = invocation(nlohmann::json::object(), window);
  EXPECT_EQ(&shell_command_arg_window(inv), &window);
  // Replying through the invocation uses its own ids 7 and 8; the next call passes ids 1 and 2 to
  // the window directly.
  shell_reply(inv, false, "command open_db not found");
  shell_reply(window, true, {{"count", 0}, {"query", ""}}, 1, 2);
  ASSERT_EQ(window.replies.size(), 2u);
  EXPECT_EQ(window.replies[0].callback, 7u);
  EXPECT_EQ(window.replies[0].error, 8u);
  EXPECT_FALSE(window.replies[0].ok);
  EXPECT_EQ(window.replies[0].value, "command open_db not found");
  EXPECT_TRUE(window.replies[1].ok);
  EXPECT_EQ(window.replies[1].value.dump(), R"({"count":0,"query":""})");
}

struct Container {
  std::mutex mutex;  // not movable: the registry must build it in place
  std::optional<int> value;
};

TEST(StateRegistry, FindsEachValueByItsType) {
  StateRegistry registry;
  // try_get gives nullptr before a type is managed, while get on an unmanaged type dies, as the
  // last line shows.
  EXPECT_EQ(registry.try_get<Container>(), nullptr);
  Container& c = registry.manage<Container>();
  registry.manage<std::string>("settings");
  EXPECT_EQ(&registry.get<Container>(), &c);
  EXPECT_EQ(registry.get<std::string>(), "settings");
  // Managing the same type twice dies rather than replacing the first value.
  EXPECT_DEATH(registry.manage<Container>(), "is already managed");
  EXPECT_DEATH(registry.get<int>(), "is not managed");
}

}  // namespace
}  // namespace korvane::shell
