#pragma once

#include <string_view>

namespace korvane {

// Writes `line` and a line feed to standard output in one write, under a lock
// that every writer of the process shares, so that lines from different
// threads never mix and each one is out at once, whatever standard output is
// (a terminal, a file or a pipe). Text left in the C stream `stdout` goes out
// first, so it keeps its place. Every line the program writes to standard
// output, log lines included, goes through here.
void print_stdout(std::string_view line);

}  // namespace korvane
