#include "logging/logging.hpp"

#include <fmt/format.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "output/print_stdout.hpp"

namespace korvane {
namespace {

// spdlog's own names are lower case and call warn "warning".
std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return "TRACE";
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::warn:
      return "WARN";
    default:  // err and critical: the system knows one level of failure
      return "ERROR";
  }
}

class LevelNameFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    const std::string_view name = level_name(msg.level);
    dest.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelNameFlag>();
  }
};

// Standard output, one whole line at a time, through the writer that the
// program's own lines use, so that log lines and those never mix.
class StdoutLineSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    std::string_view text(line.data(), line.size());
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    print_stdout(text);
  }
  void flush_() override {}  // every line is out once written
};

// A destination appending to a file that is already open. spdlog's own file
// sink creates missing folders, and a log file's folder must not be created.
class AppendFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit AppendFileSink(std::FILE* file) : file_(file) {}
  ~AppendFileSink() override { std::fclose(file_); }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    std::fwrite(line.data(), 1, line.size(), file_);
  }
  void flush_() override { std::fflush(file_); }

 private:
  std::FILE* file_;
};

std::mutex install_mutex;
bool installed = false;

}  // namespace

spdlog::sink_ptr stdout_line_sink() {
  return std::make_shared<StdoutLineSink>();
}

std::unique_ptr<spdlog::formatter> log_format() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  formatter->add_flag<LevelNameFlag>('*').set_pattern(LOG_PATTERN);
  return formatter;
}

std::optional<LoggerError> setup_logger(std::optional<std::string> log_file) {
  std::vector<spdlog::sink_ptr> sinks{stdout_line_sink()};
  if (log_file) {
    std::FILE* file = std::fopen(log_file->c_str(), "a");
    if (file == nullptr) {
      return LoggerError{
          LoggerErrorKind::open_log_file,
          fmt::format("cannot open log file {}: {}", *log_file, std::strerror(errno))};
    }
    sinks.push_back(std::make_shared<AppendFileSink>(file));
  }
  auto logger = std::make_shared<spdlog::logger>("korvane", sinks.begin(), sinks.end());
  logger->set_formatter(log_format());
  logger->set_level(spdlog::level::debug);
  // Lines reach the file at once, in step with the plain standard-output lines.
  logger->flush_on(spdlog::level::trace);

  const std::lock_guard lock(install_mutex);
  if (installed) {
    return LoggerError{LoggerErrorKind::already_installed, "a logger is already installed"};
  }
  spdlog::set_default_logger(std::move(logger));
  spdlog::set_level(spdlog::level::debug);
  installed = true;
  return std::nullopt;
}

}  // namespace korvane
