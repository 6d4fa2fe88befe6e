#pragma once

#include <functional>

namespace korvane::shell {

// Runs `task` on the main thread's GLib main context: at once when called
// there, else from the event loop, in the order of the calls.
void run_on_main(std::function<void()> task);

}  // namespace korvane::shell
