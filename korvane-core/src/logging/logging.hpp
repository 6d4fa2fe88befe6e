#pragma once

#include <spdlog/common.h>
#include <spdlog/formatter.h>

#include <memory>
#include <optional>
#include <string>

namespace korvane {

// The line of every log record: local time, the level in capitals, the
// message. `%^` is not used: destinations are plain text, never coloured.
// The `*` flag is the upper-case level name (ERROR, WARN, INFO, DEBUG, TRACE).
inline constexpr const char* LOG_PATTERN = "[%m-%d][%H:%M:%S][%*] %v";

// The formatter that writes records as LOG_PATTERN describes, each line ended
// by a line feed. Every destination of the process-wide logger shares it.
std::unique_ptr<spdlog::formatter> log_format();

// The logger's standard-output destination: each record as one line, written
// with print_stdout.
spdlog::sink_ptr stdout_line_sink();

enum class LoggerErrorKind {
  open_log_file,      // the log file could not be opened for appending
  already_installed,  // setup_logger has already installed the process-wide logger
};

struct LoggerError {
  LoggerErrorKind kind;
  std::string message;  // for people: what failed and why
};

// Installs the process-wide logger: records of level Debug and above go to
// standard output and, when `log_file` is given, to the end of that file
// (created if missing; its folder is not). Returns nothing on success. If the
// file cannot be opened nothing is installed; if a logger is already
// installed, it stays. The system's own progress lines are not log records.
[[nodiscard]] std::optional<LoggerError> setup_logger(std::optional<std::string> log_file);

}  // namespace korvane
