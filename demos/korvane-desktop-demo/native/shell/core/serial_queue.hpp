#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace korvane::shell {

// One worker thread that runs posted tasks one at a time, in the order they
// were posted, each to completion before the next starts.
class SerialQueue {
 public:
  // Called with the text of what a task threw.
  using Failed = std::function<void(const std::string& what)>;

  SerialQueue();
  // Drops the tasks that have not started and waits for the running one.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // A task that throws (memory running short, say) does not end the process:
  // what it threw is logged as an error, `failed` (when given) is called with
  // its text on the queue's thread, so that a task answering a call can
  // reject the call, and the queue goes on with the next task. What `failed`
  // throws in turn is logged and dropped.
  void post(std::function<void()> task, Failed failed = nullptr);

 private:
  struct Task {
    std::function<void()> run;
    Failed failed;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvane::shell
