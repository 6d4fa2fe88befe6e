#pragma once

#include "shell/core/invoke.hpp"

namespace korvane {

// The invoke handler: selects the command by its exact name, reads its
// arguments by exact key, runs it and answers the invocation once, with the
// command's reply or a rejection text:
//   "command {name} not found"
//   "invalid args `{key}` for command `{name}`: {why}", where why is
//   "command {name} missing required key {key}" or the JSON reader's text for
//   a value of the wrong kind.
//   "command {name} failed: {what}" when the command ends with an exception;
//   the state is then as it was before the call.
// Arguments that are not a JSON object have no keys; extra members are ignored.
// Should even the rejection fail to reach the window (memory running short),
// what that threw is thrown from here, with the call not answered; the shell
// then rejects it.
void handle_invoke(shell::Invocation& invocation);

}  // namespace korvane
