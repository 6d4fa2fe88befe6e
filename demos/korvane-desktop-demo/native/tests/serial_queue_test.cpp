#include "shell/core/serial_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace korvane::shell {
namespace {

TEST(SerialQueue, RunsTasksOneAtATimeInPostingOrderOnItsOwnThread) {
  std::vector<int> order;
  std::set<std::thread::id> threads;
  std::atomic<int> running = 0, overlaps = 0, done = 0;
  {
    SerialQueue queue;
    for (int i = 0; i < 200; ++i) {
      queue.post([&, i] {
        if (running.fetch_add(1) != 0) ++overlaps;
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        order.push_back(i);
        threads.insert(std::this_thread::get_id());
        running.fetch_sub(1);
        ++done;
      });
    }
    while (done < 200) std::this_thread::yield();
  }
  EXPECT_EQ(overlaps, 0);
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

}  // namespace
}  // namespace korvane::shell
