/*
 * Tests print_stdout, which writes one line to standard output. The first test points stdout at a
 * pipe and has one thread print 10,000-character lines while another logs lines of the same length
 * through stdout_line_sink. It then counts the received lines to check none were cut or mixed. The
 * second test sends stdout to a file and checks that a printed line is there at once, after text
 * still waiting in the C stream.
 */
#include "output/print_stdout.hpp"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "logging/logging.hpp"
#include "support/stdout_to_file.hpp"

namespace korvane {
namespace {

TEST(PrintStdout, LinesFromTwoThreadsReachAPipeWhole) {
  // Lines longer than a pipe's atomic write, one thread printing and the
  // other logging, as the dispatch and window threads do.
  const std::string printed(10000, 'p');
  const std::string logged(10000, 'l');
  constexpr int LINES = 2000;

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  std::string received;
  // The reader drains the pipe while writing goes on, so the writers never block on a full pipe.
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, n);
  });
  // The flush comes before the swap so nothing pending earlier ends up in the pipe.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_EQ(::dup2(pipe_fds[1], STDOUT_FILENO), STDOUT_FILENO);

  spdlog::logger logger("two-threads", stdout_line_sink());
  // With "%v" only the message is written, so each logged line equals `logged` exactly.
  logger.set_pattern("%v");
  std::thread printer([&] {
    for (int i = 0; i < LINES; ++i) print_stdout(printed);
  });
  for (int i = 0; i < LINES; ++i) logger.info(logged);
  printer.join();

  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(pipe_fds[1]);
  // read returns 0 only once every write end is closed, which is why stdout is restored and
  // pipe_fds[1] closed before the join.
  reader.join();
  ::close(pipe_fds[0]);

  std::map<std::string, int> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
    ++lines[received.substr(start, end - start)];
  }
  EXPECT_EQ(start, received.size()) << "the output does not end with a whole line";
  EXPECT_EQ(lines.size(), 2u) << "some lines were broken";
  EXPECT_EQ(lines[printed], LINES);
  EXPECT_EQ(lines[logged], LINES);
}

TEST(PrintStdout, ALineIsInAFileAtOnceAfterWhatTheStreamHeld) {
  test_support::StdoutToFile out;
  std::fputs("earlier ", stdout);  // waiting in the C stream's buffer
  print_stdout("line");
  EXPECT_EQ(out.written(), "earlier line\n");
  // An empty string still writes its line feed.
  print_stdout("");
  EXPECT_EQ(out.written(), "earlier line\n\n");
}

}  // namespace
}  // namespace korvane
