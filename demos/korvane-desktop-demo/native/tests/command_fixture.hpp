#pragma once

// What the command tests share: real folders to scan, a window that records
// what it is sent, and invocations through the real handler.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "dispatch.hpp"
#include "shell/core/invoke.hpp"
#include "state.hpp"

namespace korvane::testing {

// A fresh folder, removed with everything in it at the end of the test. Its
// path holds only the letters of "tmp" and "korvane-cmd" and digits, so the
// tests' queries are built from other letters and match only what they mean to.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("korvane-cmd-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string path() const { return path_.string(); }
  // Creates the file `relative` (and the folders on its way); returns its full path.
  std::string file(const std::string& relative) const {
    std::filesystem::path full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full).put('x');
    return full.string();
  }
  std::string folder(const std::string& relative) const {
    std::filesystem::create_directories(path_ / relative);
    return (path_ / relative).string();
  }

 private:
  std::filesystem::path path_;
};

struct Reply {
  bool ok;
  nlohmann::json value;
};

class RecordingWindow : public shell::ShellWindow {
 public:
  std::string label() const override { return "main"; }
  bool emit(std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    events.push_back({{"event", event}, {"payload", payload}});
    return true;
  }
  void reply(std::uint64_t, std::uint64_t, bool ok, const nlohmann::json& value) override {
    std::lock_guard lock(mutex_);
    replies.push_back({ok, value});
  }

  std::vector<nlohmann::json> events;
  std::vector<Reply> replies;

 private:
  std::mutex mutex_;
};

// The managed state as start-up registers it, and a way to invoke commands on it.
class Commands {
 public:
  Commands() {
    registry.manage<DbStateContainer>();
    registry.manage<SettingsStateContainer>();
  }

  // Runs one invocation from `from` (by default `window`) through
  // handle_invoke, checks that it was answered exactly once, and returns the answer.
  Reply invoke(const std::string& cmd, nlohmann::json args, RecordingWindow* from = nullptr) {
    RecordingWindow& w = from != nullptr ? *from : window;
    const std::size_t before = w.replies.size();
    shell::Invocation invocation{cmd, std::move(args), &w, &registry, 1, 2};
    handle_invoke(invocation);
    EXPECT_EQ(w.replies.size(), before + 1) << cmd << " must be answered exactly once";
    return w.replies.back();
  }

  DbStateContainer& db_state() { return registry.get<DbStateContainer>(); }

  shell::StateRegistry registry;
  RecordingWindow window;
};

}  // namespace korvane::testing
