/*
 * Checks handle_tray_event against a fake app whose one window records every operation. A left
 * click looks up the "main" window, then shows, unminimizes and focuses it. Right and double
 * clicks only print a line, a menu item other than exactly "quit" does nothing, and "quit" flushes
 * standard output and exits with status 0.
 */
#include "tray.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Records the window operations; each can be told to fail.
class FakeWindow : public shell::AppWindow {
 public:
  bool show() override { return record("show"); }
  bool hide() override { return record("hide"); }
  bool unminimize() override { return record("unminimize"); }
  bool set_focus() override { return record("set_focus"); }

  std::vector<std::string> calls;
  bool succeed = true;

 private:
  // The call is recorded before the chosen result is returned, so a failing operation still shows
  // in calls.
  bool record(const char* name) {
    calls.push_back(name);
    return succeed;
  }
};

class FakeApp : public shell::AppHandle {
 public:
  // Each lookup is recorded by its label; with has_window false the app answers as if the window
  // were gone.
  shell::AppWindow* get_window(std::string_view label) override {
    looked_up.emplace_back(label);
    return has_window ? &window : nullptr;
  }

  FakeWindow window;
  bool has_window = true;
  std::vector<std::string> looked_up;
};

// Runs one event while standard output is captured and returns whatever the handler printed.
std::string run_captured(FakeApp& app, const shell::TrayEvent& event) {
  testing::internal::CaptureStdout();
  handle_tray_event(app, event);
  return testing::internal::GetCapturedStdout();
}

TEST(HandleTrayEvent, LeftClickShowsRestoresAndFocusesMainEvenAfterFailures) {
  // The same three calls come in the same order whether each succeeds or fails, so a failed show
  // does not skip the restore or the focus.
  for (bool succeed : {true, false}) {
    FakeApp app;
    app.window.succeed = succeed;
    EXPECT_EQ(run_captured(app, shell::TrayLeftClick{{1, 2, 24, 24}}),
              "system tray received a left click\n");
    EXPECT_EQ(app.looked_up, std::vector<std::string>{"main"});
    EXPECT_EQ(app.window.calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
  }
  FakeApp gone;
  gone.has_window = false;
  // With no main window the click is still reported, and no window operation can happen.
  EXPECT_EQ(run_captured(gone, shell::TrayLeftClick{}), "system tray received a left click\n");
}

TEST(HandleTrayEvent, OtherEventsOnlySayWhatHappened) {
  FakeApp app;
  EXPECT_EQ(run_captured(app, shell::TrayRightClick{}), "system tray received a right click\n");
  EXPECT_EQ(run_captured(app, shell::TrayDoubleClick{}), "system tray received a double click\n");
  // Other spellings of quit are ignored without output; the test runs on after them, so they did
  // not end the process.
  EXPECT_EQ(run_captured(app, shell::TrayMenuItemClick{"Quit"}), "");
  EXPECT_EQ(run_captured(app, shell::TrayMenuItemClick{"quit "}), "");
  EXPECT_TRUE(app.window.calls.empty());
  EXPECT_TRUE(app.looked_up.empty());
}

TEST(HandleTrayEventDeathTest, QuitFlushesStandardOutputAndExitsWithZero) {
  const std::string path = testing::TempDir() + "tray_quit_stdout.txt";
  // The block runs in a child process, with stdout pointed at a file and left holding unflushed
  // text. The child must exit with 0 and the file must hold that text, so the quit path flushes
  // standard output before exiting.
  EXPECT_EXIT(
      {
        if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::abort();
        std::fputs("pending line", stdout);  // still in the buffer
        FakeApp app;
        handle_tray_event(app, shell::TrayMenuItemClick{"quit"});
      },
      testing::ExitedWithCode(0), "");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "pending line");
}

}  // namespace
}  // namespace korvane
