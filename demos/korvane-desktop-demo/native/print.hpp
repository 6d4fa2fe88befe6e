#pragma once

// print_stdout: a line to standard output, without the log prefix, whole and
// at once (the core's one writer of standard output lines).
#include "output/print_stdout.hpp"

namespace korvane {

// Flushes standard output and ends the process with `code` at once: no exit
// handlers, no destructors, no shell exit processing.
[[noreturn]] void process_exit(int code);

}  // namespace korvane
