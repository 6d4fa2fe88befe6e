/*
 * Checks that SerialQueue runs posted tasks one after another, in posting order, on a single
 * worker thread that is not the poster's. It also checks what happens when a task throws: the task
 * is logged and passed to its optional failure handler, and the tasks after it still run. Each
 * test waits for its last task inside a block, so the queue is destroyed before the results are
 * read.
 */
#include "shell/core/serial_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/log_records.hpp"

namespace korvane::shell {
namespace {

TEST(SerialQueue, RunsTasksOneAtATimeInPostingOrderOnItsOwnThread) {
  std::vector<int> order;
  std::set<std::thread::id> threads;
  std::atomic<int> running = 0, overlaps = 0, done = 0;
  {
    // Leaving this block destroys the queue; the yield loop before it has already waited for all
    // 200 tasks, so the checks below see finished work.
    SerialQueue queue;
    for (int i = 0; i < 200; ++i) {
      queue.post([&, i] {
        // running is above zero here only while another task is still inside its body, so any
        // non-zero value counts as an overlap.
        if (running.fetch_add(1) != 0) ++overlaps;
        // Every fiftieth task sleeps 2 ms, which leaves a later task time to start early if tasks
        // were not run strictly one at a time.
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        order.push_back(i);
        threads.insert(std::this_thread::get_id());
        running.fetch_sub(1);
        ++done;
      });
    }
    while (done < 200) std::this_thread::yield();
  }
  // The vector and set are written without a lock, which is only sound because no two tasks ever
  // overlap.
  EXPECT_EQ(overlaps, 0);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

// A task that threw used to end the process through std::terminate, with the
// page's call left waiting.
TEST(SerialQueue, ATaskThatThrowsIsLoggedAndHandedToItsFailureAndTheNextOneRuns) {
  test_support::LogRecords log;
  std::vector<std::string> failures;
  std::atomic<bool> last_ran = false;
  {
    SerialQueue queue;
    queue.post([] { throw std::runtime_error("out of room"); },
               [&](const std::string& what) { failures.push_back(what); });
    queue.post([] { throw 7; }, [&](const std::string& what) { failures.push_back(what); });
    // Without a handler the failure is only logged, carrying the exception's own text.
    queue.post([] { throw std::bad_alloc(); });  // no failure handler
    // The handler throws as well; the log then gets its own line, shown last in the expected text,
    // and nothing reaches failures.
    queue.post([] { throw std::runtime_error("twice"); },
               [](const std::string&) { throw std::bad_alloc(); });
    queue.post([&] { last_ran = true; });
    while (!last_ran) std::this_thread::yield();
  }
  // A thrown value that is not a std::exception reaches its handler as the text "an exception of
  // unknown type".
  EXPECT_EQ(failures, (std::vector<std::string>{"out of room", "an exception of unknown type"}));
  EXPECT_EQ(log.text(),
            "[error] a queued task failed: out of room\n"
            "[error] a queued task failed: an exception of unknown type\n"
            "[error] a queued task failed: std::bad_alloc\n"
            "[error] a queued task failed: twice\n"
            "[error] a queued task failed, and so did its failure's handling\n");
}

}  // namespace
}  // namespace korvane::shell
