/*
 * Tests read_json, which runs the JSON library's reader but first refuses text nested deeper than
 * 128 levels or holding a NUL byte, naming the 1-based byte where the fault lies. The library's
 * own refusals pass through with its text unchanged. A failed read is false, carries the error and
 * holds a discarded value.
 */
#include "shell/core/json_read.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvane::shell {
namespace {

// Puts depth copies of open, then inner, then depth copies of close: nested(2) gives "[[]]", and
// nested(2, "{\"a\":", "}", "1") gives {"a":{"a":1}}.
std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inner = "") {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(ReadJson, RefusesWhatTheReaderRefusesWithItsOwnText) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"index":1e400})", "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {R"({"index":-1e400})", "[json.exception.out_of_range.406] number overflow parsing '-1e400'"},
      {R"({"cmd":"x","args":1e309})",
       "[json.exception.out_of_range.406] number overflow parsing '1e309'"},
      {"{\"cmd\":",
       "[json.exception.parse_error.101] parse error at line 1, column 8: syntax "
       "error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal"},
      {nested(100000), "JSON nested deeper than 128 levels at byte 129"},
      {nested(129, "{\"a\":", "}", "1"), "JSON nested deeper than 128 levels at byte 641"},
      // Closing brackets that open nothing do not buy depth back.
      {"]]]" + nested(129), "JSON nested deeper than 128 levels at byte 132"},
      // The reader itself would read up to the NUL and stop there, content.
      {std::string("[1]\0[2]", 7), "JSON text holds a NUL byte at byte 4"},
      {std::string("\"a\0\"", 4), "JSON text holds a NUL byte at byte 3"},
  };
  // The expected bytes follow from the text. nested(100000) fails at its 129th '[', byte 129. Each
  // "{\"a\":" is 5 bytes, so the 129th opens at 128*5+1 = 641. Three unmatched ']' shift the 129th
  // '[' to byte 132. "[1]" puts the NUL at byte 4.
  for (const Case& c : cases) {
    const JsonRead read = read_json(c.text);
    EXPECT_FALSE(read) << c.text.substr(0, 40);
    EXPECT_EQ(read.error, c.error) << c.text.substr(0, 40);
    EXPECT_TRUE(read.value.is_discarded());
  }
}

TEST(ReadJson, ReadsValuesUpToTheLimitAndBracketsInsideStrings) {
  // The limit is inclusive: exactly 128 levels read and dump back unchanged.
  const JsonRead deepest = read_json(nested(128));
  ASSERT_TRUE(deepest) << deepest.error;
  EXPECT_EQ(deepest.value.dump(), nested(128));

  // Brackets and escaped quotes inside strings are text, not nesting.
  const std::string brackets = nested(200, "[", "]");
  // The string holds an escaped quote, 200 levels of brackets and an escaped backslash before its
  // closing quote, so a counter that ignored string state would see depth 200. 1e308 still fits a
  // double, unlike 1e309 above.
  const std::string text = R"({"a":"\")" + brackets + R"(\\","b":[1e308,-0.5]})";
  const JsonRead read = read_json(text);
  ASSERT_TRUE(read) << read.error;
  EXPECT_EQ(read.value["a"], "\"" + brackets + "\\");
  EXPECT_EQ(read.value["b"][0], 1e308);
}

}  // namespace
}  // namespace korvane::shell
