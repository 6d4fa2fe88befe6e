#include "shell/opener.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvane::shell {
namespace {

TEST(OpenWithDefaultProgram, RefusesAPathHoldingNul) {
  // Cut at the NUL, each would name another path. Paths that do not exist, so
  // that a fault here opens nothing.
  for (const std::string& path :
       {std::string("/nonexistent-korvane/a\0b", 24), std::string("/nonexistent-korvane\0", 21)}) {
    EXPECT_EQ(open_with_default_program(path), "the path holds a NUL character");
  }
}

}  // namespace
}  // namespace korvane::shell
