/*
 * Tests the log line format and the one-time install of the process-wide logger. format_record
 * builds a spdlog record for a chosen local time and renders it with log_format(), so the
 * formatter is checked without a logger. The setup test runs in a fixed order: a failed file open
 * must leave the default logger unchanged, a good install then writes debug and above to stdout
 * and the file, and a second install must be refused.
 */
#include "logging/logging.hpp"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvane {
namespace {

std::string format_record(spdlog::level::level_enum level, const std::tm& local_time,
                          std::string_view message) {
  std::tm tm = local_time;
  // A value of -1 lets mktime decide daylight saving itself, so the formatter prints back the same
  // wall-clock time that was set.
  tm.tm_isdst = -1;
  const auto time = std::chrono::system_clock::from_time_t(std::mktime(&tm));
  const spdlog::details::log_msg record(time, spdlog::source_loc{}, "korvane", level, message);
  spdlog::memory_buf_t out;
  log_format()->format(record, out);
  return fmt::to_string(out);
}

TEST(LogFormat, WritesLocalTimeUpperCaseLevelAndMessage) {
  std::tm march7{};
  march7.tm_year = 2026 - 1900;
  // tm_mon counts from zero, so 2 is March and is printed as "03".
  march7.tm_mon = 2;
  march7.tm_mday = 7;
  march7.tm_hour = 9;
  march7.tm_min = 5;
  march7.tm_sec = 1;
  EXPECT_EQ(format_record(spdlog::level::warn, march7, "x"), "[03-07][09:05:01][WARN] x\n");

  std::tm december31 = march7;
  december31.tm_mon = 11;
  december31.tm_mday = 31;
  december31.tm_hour = 23;
  december31.tm_min = 59;
  december31.tm_sec = 58;
  const std::vector<std::pair<spdlog::level::level_enum, std::string>> levels = {
      {spdlog::level::err, "ERROR"},   {spdlog::level::warn, "WARN"},
      {spdlog::level::info, "INFO"},   {spdlog::level::debug, "DEBUG"},
      {spdlog::level::trace, "TRACE"},
  };
  for (const auto& [level, name] : levels) {
    EXPECT_EQ(format_record(level, december31, "a b"), "[12-31][23:59:58][" + name + "] a b\n");
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One process-wide logger can be installed once, so the whole life of it is one test.
TEST(SetupLogger, InstallsOnceWritingDebugAndAboveToStdoutAndTheFile) {
  const auto before = spdlog::default_logger();

  // The folder is never created, so the file cannot be opened and setup must report the error.
  const std::string missing_folder = ::testing::TempDir() + "korvane-no-such-folder/app.log";
  const auto open_error = setup_logger(missing_folder);
  ASSERT_TRUE(open_error.has_value());
  EXPECT_EQ(open_error->kind, LoggerErrorKind::open_log_file);
  EXPECT_NE(open_error->message.find(missing_folder), std::string::npos);
  EXPECT_EQ(spdlog::default_logger(), before);  // nothing installed

  const std::string log_file = ::testing::TempDir() + "korvane-logging-test.log";
  // A line written first shows that the logger appends to an existing file instead of truncating
  // it.
  std::ofstream(log_file) << "earlier line\n";
  testing::internal::CaptureStdout();
  ASSERT_FALSE(setup_logger(log_file).has_value());
  spdlog::trace("dropped");
  spdlog::debug("debug {}", 1);
  spdlog::warn("careful");
  spdlog::error("broken");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string file = read_file(log_file);

  // Every line is "[MM-DD][HH:MM:SS][LEVEL] message"; the time varies.
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) {
    // The prefix "[03-07][09:05:01]" has 17 characters: '[' at 0, "][" at 6, and the closing ']'
    // at 16.
    ASSERT_GE(line.size(), 17u) << line;
    EXPECT_EQ(line[0], '[');
    EXPECT_EQ(line.substr(6, 2), "][");
    EXPECT_EQ(line.substr(16, 1), "]");
    lines.push_back(line.substr(17));
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"[DEBUG] debug 1", "[WARN] careful", "[ERROR] broken"}));
  // The file must hold exactly the stdout lines, so trace goes to neither output.
  EXPECT_EQ(file, "earlier line\n" + out);

  const auto installed = spdlog::default_logger();
  // This call is refused even without a file, because a logger is already installed.
  const auto again = setup_logger(std::nullopt);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->kind, LoggerErrorKind::already_installed);
  EXPECT_EQ(spdlog::default_logger(), installed);
  std::remove(log_file.c_str());
}

}  // namespace
}  // namespace korvane
