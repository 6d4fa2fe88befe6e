// korvane-invoke: runs the real invoke handler over real managed state, for
// black-box tests of the whole command path without a window.
//
// Reads one invocation per line on standard input, {"cmd": NAME, "args": ANY},
// and answers on standard output, in order: every event the window receives as
// {"event": NAME, "payload": PAYLOAD}, then exactly one {"ok": REPLY} or
// {"err": REJECTION} per invocation. The system's own plain lines, and its log
// lines (a folder the scan had to leave out, say), appear where they are
// printed. A line that is not an invocation gets {"err": WHY} and the
// next line is read: WHY is the JSON reader's text for a line it cannot read
// (nested too deep included, see shell/core/json_read.hpp). Every line is flushed
// as it is written.

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "dispatch.hpp"
#include "logging/logging.hpp"
#include "output/print_stdout.hpp"
#include "shell/core/invoke.hpp"
#include "shell/core/json_read.hpp"
#include "state.hpp"

namespace {

using nlohmann::json;

void print_line(const json& line) {
  // Replace, not throw: a reader's message may quote bytes of a line that was
  // not valid UTF-8.
  const std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
  korvane::print_stdout(text);
}

class PrintingWindow : public korvane::shell::ShellWindow {
 public:
  std::string label() const override { return "main"; }
  bool emit(std::string_view event, const json& payload) override {
    print_line({{"event", event}, {"payload", payload}});
    return true;
  }
  void reply(std::uint64_t, std::uint64_t, bool ok, const json& value) override {
    // Written around the reply's own text: a copy of a reply of millions of
    // flags into a line object would take as much memory again.
    const std::string text = std::string(ok ? R"({"ok":)" : R"({"err":)") +
                             value.dump(-1, ' ', false, json::error_handler_t::replace) + "}";
    korvane::print_stdout(text);
  }
};

}  // namespace

int main() {
  // Log lines go to standard output as the program writes them.
  if (std::optional<korvane::LoggerError> error = korvane::setup_logger(std::nullopt)) {
    std::fprintf(stderr, "korvane-invoke: %s\n", error->message.c_str());
    return 1;
  }
  korvane::shell::StateRegistry state;
  state.manage<korvane::DbStateContainer>();
  state.manage<korvane::SettingsStateContainer>();
  PrintingWindow window;

  std::uint64_t next_callback = 1;
  std::string line;
  while (std::getline(std::cin, line)) {
    korvane::shell::JsonRead read = korvane::shell::read_json(line);
    if (!read) {
      print_line({{"err", read.error}});
      continue;
    }
    json& request = read.value;
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
      print_line({{"err", R"(an invocation is an object {"cmd": NAME, "args": ANY})"}});
      continue;
    }
    // Moved, not copied: the arguments are the page's to shape.
    auto args = request.find("args");
    korvane::shell::Invocation invocation{request["cmd"].get<std::string>(),
                                          args == request.end() ? json() : std::move(*args),
                                          &window,
                                          &state,
                                          next_callback,
                                          next_callback + 1};
    next_callback += 2;
    korvane::handle_invoke(invocation);
  }
  return 0;
}
