#pragma once

#include <string_view>

namespace korvane {

// Writes `line` and a line break to standard output, without the log prefix,
// and flushes it so that the line is there at once even when standard output
// is a pipe.
void print_stdout(std::string_view line);

// Flushes standard output and ends the process with `code` at once: no exit
// handlers, no destructors, no shell exit processing.
[[noreturn]] void process_exit(int code);

}  // namespace korvane
