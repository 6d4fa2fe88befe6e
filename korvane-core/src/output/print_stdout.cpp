#include "output/print_stdout.hpp"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace korvane {

void print_stdout(std::string_view line) {
  static std::mutex mutex;
  char newline = '\n';
  iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
  iovec* next = parts;
  int count = 2;
  const std::lock_guard lock(mutex);
  std::fflush(stdout);
  const int fd = ::fileno(stdout);
  while (count > 0) {
    const ssize_t written = ::writev(fd, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to write to: the line is lost, the program goes on
    }
    // A short write (a full pipe, a signal): go on after what went out.
    auto rest = static_cast<std::size_t>(written);
    while (count > 0 && rest >= next->iov_len) {
      rest -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + rest;
      next->iov_len -= rest;
    }
  }
}

}  // namespace korvane
