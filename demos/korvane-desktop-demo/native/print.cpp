/*
 * Flushes standard output before _Exit, which skips stdio's own flushing.
 */
#include "print.hpp"

#include <cstdio>
#include <cstdlib>

namespace korvane {

void process_exit(int code) {
  std::fflush(stdout);
  std::_Exit(code);
}

}  // namespace korvane
