#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvane::shell {

// One worker thread that runs posted tasks one at a time, in the order they
// were posted, each to completion before the next starts.
class SerialQueue {
 public:
  SerialQueue();
  // Drops the tasks that have not started and waits for the running one.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(std::function<void()> task);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvane::shell
