#pragma once
// A fixed set of threads taking jobs from one queue.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace vessa {

class TaskPool {
 public:
  explicit TaskPool(std::size_t threads);
  // Destruction runs the jobs still queued, then joins every thread.
  ~TaskPool() = default;
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Jobs must not throw: callers wrap them (a task's reply, a packaged_task).
  void submit(std::function<void()> job);

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::function<void()>> jobs_;
  // Last member: the threads stop and join before the queue they use goes away.
  std::vector<std::jthread> threads_;
};

}  // namespace vessa
