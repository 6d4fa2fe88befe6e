#include "print.hpp"

#include <cstdio>
#include <cstdlib>

namespace korvane {

void print_stdout(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void process_exit(int code) {
  std::fflush(stdout);
  std::_Exit(code);
}

}  // namespace korvane
