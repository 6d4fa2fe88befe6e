#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvane {

// Ends the process because an invariant is broken: writes `message` and a line
// feed to standard error and aborts. Every "cannot happen" stop of the system
// goes through here so that the texts are exact and death tests can match them.
[[noreturn]] inline void fatal(std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace korvane
