#include "shell/core/serial_queue.hpp"

#include <spdlog/spdlog.h>

#include <exception>

namespace korvane::shell {
namespace {

// The text of the exception being handled.
std::string what_was_thrown() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

}  // namespace

SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_one();
  thread_.join();
}

void SerialQueue::post(std::function<void()> task, Failed failed) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(Task{std::move(task), std::move(failed)});
  }
  wake_.notify_one();
}

void SerialQueue::run() {
  while (true) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // An exception leaving this thread's function would end the process.
    try {
      task.run();
    } catch (...) {
      // Memory may be short, and making the text can fail too: a text this
      // short needs no memory of its own. The logger drops what it cannot write.
      std::string what = "out of memory";
      try {
        what = what_was_thrown();
      } catch (...) {
      }
      spdlog::error("a queued task failed: {}", what);
      try {
        if (task.failed) task.failed(what);
      } catch (...) {
        spdlog::error("a queued task failed, and so did its failure's handling");
      }
    }
  }
}

}  // namespace korvane::shell
