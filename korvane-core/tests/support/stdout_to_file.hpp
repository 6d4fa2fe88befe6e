#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvane::test_support {

// Points standard output (descriptor 1) at a fresh file while it lives.
// Unlike gtest's capture, reading what the file holds flushes nothing, so a
// line still waiting in a buffer is seen missing.
class StdoutToFile {
 public:
  StdoutToFile() {
    std::string path = ::testing::TempDir() + "korvane-stdout-XXXXXX";
    fd_ = ::mkstemp(path.data());
    if (fd_ < 0) std::abort();
    ::unlink(path.c_str());
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    if (saved_ < 0 || ::dup2(fd_, STDOUT_FILENO) < 0) std::abort();
  }
  ~StdoutToFile() {
    std::fflush(stdout);  // whatever was left waiting stays in the file
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(fd_);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

  // What the file holds now.
  std::string written() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  int fd_ = -1;
  int saved_ = -1;
};

}  // namespace korvane::test_support
