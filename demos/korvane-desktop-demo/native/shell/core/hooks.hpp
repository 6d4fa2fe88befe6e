#pragma once

// Hooks through which a measuring tool runs the real shell with the real page
// and reads where the time of each bridge call goes. The desktop program
// installs none; without them the shell behaves as if they did not exist.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::shell {

// The points a call from the page passes in the shell, in this order.
enum class BridgeStage {
  received,  // the message handler has the page's message (main thread; no ids known yet)
  parsed,    // the message is read: its ids and command name are known (main thread)
  queued,    // handed to the thread that runs it
  started,   // that thread has taken it up
  replied,   // the handler gave its reply to the window (the handler's thread)
  on_main,   // the reply has reached the main thread
  handed,    // the reply has been handed to the web view
};

struct ShellHooks {
  // Answers the page's folder chooser in place of the dialog.
  std::function<std::optional<std::string>()> choose_folder;
  // A script run in the top frame of each window at document start, before
  // the bridge script.
  std::string page_script;
  // Called at each stage of each call, from the thread the stage happens on.
  // `callback` is 0 at `received`; `cmd` is given at `parsed` only.
  std::function<void(BridgeStage stage, std::uint64_t callback, std::string_view cmd)> stage;
};

inline void note_stage(const ShellHooks* hooks, BridgeStage stage, std::uint64_t callback,
                       std::string_view cmd = {}) {
  if (hooks != nullptr && hooks->stage) hooks->stage(stage, callback, cmd);
}

}  // namespace korvane::shell
