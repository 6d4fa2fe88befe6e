#pragma once

#include <optional>
#include <string>

namespace korvane::shell {

// Opens `path` (absolute) with its default program, through GIO; never through
// a shell. `path` is a path as the program shows it (see names_on_disk). Gives
// the error's text on failure: why the path cannot be reached when it cannot
// (such as "No such file or directory"), else GIO's (such as no program being
// registered for the file). A path holding a NUL character names no file and
// is refused.
std::optional<std::string> open_with_default_program(const std::string& path);

// The path on disk of a path as the program shows it. A name that is not
// valid UTF-8 is shown with U+FFFD in place of each invalid sequence, which
// names no file; so each piece of `path` that holds U+FFFD and does not exist
// as written becomes the one entry of its folder whose name reads as that
// piece, if exactly one does. Every other piece stays as written: a piece is
// only ever replaced by an entry of the same folder.
std::string names_on_disk(const std::string& path);

}  // namespace korvane::shell
