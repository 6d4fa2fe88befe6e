#pragma once

// Stand-ins for the command layer while it is not part of the build: the
// managed state types and an invoke handler that knows no command. When the
// command layer arrives, main.cpp includes dispatch.hpp and state.hpp instead,
// the program links korvane_commands, and this file goes.

#if __has_include("dispatch.hpp")
#error "the command layer is here: include dispatch.hpp and state.hpp in main.cpp, drop this file"
#endif

#include <fmt/format.h>

#include "shell/invoke.hpp"

namespace korvane {

struct DbStateContainer {};
struct SettingsStateContainer {};

inline void handle_invoke(shell::Invocation& invocation) {
  shell::shell_reply(invocation, false, fmt::format("command {} not found", invocation.cmd));
}

}  // namespace korvane
