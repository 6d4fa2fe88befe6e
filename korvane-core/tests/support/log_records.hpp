/*
 * Replaces spdlog's default logger with one that writes into an in-memory stream for as long as
 * the object lives, and puts the earlier logger back on destruction. Copying is deleted so only
 * one object restores that logger.
 */
#pragma once

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

namespace korvane::test_support {

// While alive, the process-wide logger's records as "[level] message" lines.
class LogRecords {
 public:
  LogRecords() : saved_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>(
        "test", std::make_shared<spdlog::sinks::ostream_sink_mt>(lines_));
    // Keeps just the level name and the message, so each record reads "[info] message".
    logger->set_pattern("[%l] %v");
    spdlog::set_default_logger(logger);
  }
  ~LogRecords() { spdlog::set_default_logger(saved_); }
  LogRecords(const LogRecords&) = delete;
  LogRecords& operator=(const LogRecords&) = delete;
  std::string text() const { return lines_.str(); }

 private:
  std::shared_ptr<spdlog::logger> saved_;
  std::ostringstream lines_;
};

}  // namespace korvane::test_support
