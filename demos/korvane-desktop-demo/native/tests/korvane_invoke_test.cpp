/*
 * Runs the built korvane-invoke tool as a child process, feeding it invocation lines on standard
 * input and comparing its output line by line. Each input line gets one answer, {"ok":...} or
 * {"err":...}, in input order. Event lines and plain log lines printed by the commands fall
 * between the answers. The cases cover a folder scan, lines the reader refuses, lines that read
 * but are not invocations, out-of-range or missing arguments, an unknown command, and roots or
 * lines holding NUL bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_fixture.hpp"
#include "text/utf8.hpp"

namespace korvane {
namespace {

using nlohmann::json;
using testing::TempFolder;

// Runs korvane-invoke with `input` on standard input; returns its output lines.
std::vector<std::string> run_tool(const TempFolder& folder, const std::string& input) {
  // The input sits beside the temp folder, not inside it, so it is never counted by a scan of the
  // folder; it is removed once the tool has run.
  const std::string input_file = folder.path() + ".input";
  std::ofstream(input_file) << input;
  const std::string command = std::string("'") + KORVANE_INVOKE_PATH + "' < '" + input_file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  std::string line;
  // Reads byte by byte so any byte, NUL included, is kept, splitting only at '\n'.
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  // The tool must exit with status 0.
  EXPECT_EQ(pclose(pipe), 0);
  // Text after the last newline is left in line and never returned, so it is reported here.
  EXPECT_EQ(line, "") << "the last line is not ended";
  std::remove(input_file.c_str());
  return lines;
}

// One invocation line: the object {"cmd": cmd, "args": args} followed by a newline.
std::string invocation(const std::string& cmd, const json& args) {
  return json{{"cmd", cmd}, {"args", args}}.dump() + "\n";
}

TEST(KorvaneInvoke, AnswersEveryLineInOrderWithEventsAndPlainLinesBetween) {
  TempFolder folder;
  // 2000 entries below the root, numbered 2 to 2001: id 2000 is reported once.
  for (int i = 0; i < 1998; ++i) folder.file("bulk/b" + std::to_string(i));
  folder.file("zq.txt");
  const std::string root = folder.path();
  std::string input = invocation("load_db", {{"root", root}});
  // Unfinished JSON, answered with the reader's parse error; the next line is valid JSON but not
  // an object, so it gets the shape error.
  input += "{\"cmd\":\n";
  input += "[1, 2]\n";
  input += invocation("search_db", {{"query", "zq"}});
  input += invocation("get_result_detail", {{"index", 0}});
  // Only zq.txt matches, so index 1 finds nothing and answers null.
  input += invocation("get_result_detail", {{"index", 1}});
  input += invocation("open_db", json::object());
  input += invocation("get_result_detail", {{"index", -1}});
  // A second load_db prints "existing, skip..." and answers a count of 0.
  input += invocation("load_db", {{"root", "/"}});

  const std::vector<std::string> lines = run_tool(folder, input);

  const std::string path = root + "/zq.txt";
  std::vector<bool> path_matches(char_count(path));
  // One flag per character of the path; the last six characters are "zq.txt", so positions size-6
  // and size-5 mark the matched z and q.
  path_matches[path_matches.size() - 6] = path_matches[path_matches.size() - 5] = true;
  const json detail = {{"path", path},
                       {"path_matches", path_matches},
                       {"file_name", "zq.txt"},
                       {"file_name_matches", {true, true, false, false, false, false}},
                       {"is_folder", false}};
  const std::vector<std::string> expected = {
      "load_db",
      R"({"event":"loading-message","payload":{"message":"Indexing 2000 files..."}})",
      "Adding files: 2000",
      R"({"ok":{"count":0,"query":""}})",
      R"({"err":"[json.exception.parse_error.101] parse error at line 1, column 8: syntax )"
      R"(error while parsing value - unexpected end of input; expected '[', '{', or a literal"})",
      R"({"err":"an invocation is an object {\"cmd\": NAME, \"args\": ANY}"})",
      "Total trying to insert: 1",
      R"({"ok":{"count":1,"query":"zq"}})",
      json{{"ok", detail}}.dump(),
      R"({"ok":null})",
      R"({"err":"command open_db not found"})",
      R"({"err":"invalid args `index` for command `get_result_detail`: )"
      R"([json.exception.out_of_range.406] number -1 is out of range for unsigned integer"})",
      "load_db",
      "existing, skip...",
      R"({"ok":{"count":0,"query":""}})",
  };
  EXPECT_EQ(lines, expected);
}

TEST(KorvaneInvoke, ARootHoldingNulIsLoadedAloneAndTheNextLineIsRead) {
  TempFolder folder;
  folder.file("zq.txt");
  // The root is the folder path followed by a NUL and "x".
  std::string input = invocation("load_db", {{"root", folder.path() + std::string("\0x", 2)}});
  input += invocation("search_db", {{"query", "zq"}});
  std::vector<std::string> lines = run_tool(folder, input);
  // The warning for the folder it names, the NUL shown, after the log's time.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_THAT(lines[1], ::testing::EndsWith("[WARN] left out the contents of folder " +
                                            folder.path() + "\\x00x: No such file or directory"));
  lines.erase(lines.begin() + 1);
  const std::vector<std::string> expected = {
      "load_db",
      R"({"ok":{"count":0,"query":""}})",
      "Total trying to insert: 0",
      R"({"ok":{"count":0,"query":"zq"}})",
  };
  EXPECT_EQ(lines, expected);
}

// Lines the JSON reader refuses, each answered with the reader's text, and the
// tool reads on after each of them.
TEST(KorvaneInvoke, AnswersEveryUnreadableLineAndReadsOn) {
  // Each line starts with this prefix, so error bytes count from its start.
  const std::string prefix = R"({"cmd":"get_result_detail","args":)";
  // The prefix's '{' is level 1, so the 128th '[' reaches level 129 at byte prefix.size()+128.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string overflow = "[json.exception.out_of_range.406] number overflow parsing ";
  struct Case {
    std::string line;
    std::string answer;
  } cases[] = {
      {prefix + R"({"index":1e400}})", json{{"err", overflow + "'1e400'"}}.dump()},
      {prefix + R"({"index":-1e400}})", json{{"err", overflow + "'-1e400'"}}.dump()},
      {prefix + "1e309}", json{{"err", overflow + "'1e309'"}}.dump()},
      {prefix + deep + "}", json{{"err", "JSON nested deeper than 128 levels at byte " +
                                             std::to_string(prefix.size() + 128)}}
                                .dump()},
      // As deep as a line may be: read, and the arguments have no index.
      {prefix + std::string(127, '[') + std::string(127, ']') + "}",
       R"({"err":"invalid args `index` for command `get_result_detail`: )"
       R"(command get_result_detail missing required key index"})"},
      // The reader would stop at a NUL and answer what stands before it.
      {R"({"cmd":"search_db","args":{"query":"zq"}})" + std::string("\0garbage", 8),
       R"({"err":"JSON text holds a NUL byte at byte 42"})"},
      {R"({"cmd":"search_db","args":{"query":"z)" + std::string("\0", 1) + R"(q"}})",
       R"({"err":"JSON text holds a NUL byte at byte 38"})"},
      {prefix + R"({"index":0}})", R"({"ok":null})"},
  };
  // The folder stays empty and no load_db runs, so the last case answers null.
  TempFolder folder;
  std::string input;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    input += c.line + "\n";
    expected.push_back(c.answer);
  }
  // Every case gets exactly one answer in order, so a line that stops the tool or lacks an answer
  // shows as a shorter list.
  EXPECT_EQ(run_tool(folder, input), expected);
}

}  // namespace
}  // namespace korvane
