#pragma once

// Reading JSON text that comes from outside the process: a bridge message from
// the page, a line of korvane-invoke's input, the settings file.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace korvane::shell {

// No message or file of this program nests half as deep. A limit keeps every
// later copy, comparison and dump of a value, all of which recurse, off the
// end of the stack.
inline constexpr std::size_t JSON_MAX_DEPTH = 128;

// The value of one JSON text, or why there is none.
struct JsonRead {
  nlohmann::json value;  // discarded when the text was refused
  std::string error;     // empty when the text was read

  explicit operator bool() const { return error.empty(); }
};

// Reads `text` as one JSON value. Refuses a raw NUL byte with "JSON text holds
// a NUL byte at byte N", and nesting of arrays and objects deeper than
// JSON_MAX_DEPTH levels with "JSON nested deeper than 128 levels at byte N";
// every other refusal carries the JSON reader's own text (a syntax error, or a
// number too large for a double). Never throws a JSON exception.
JsonRead read_json(std::string_view text);

}  // namespace korvane::shell
