#pragma once

#include <optional>
#include <string>

namespace korvane::shell {

// Opens `path` (absolute) with its default program, through GIO; never through
// a shell. Gives the error's text on failure; a path holding a NUL character
// names no file and is refused.
std::optional<std::string> open_with_default_program(const std::string& path);

}  // namespace korvane::shell
