#pragma once
// The async runtime: a worker pool for command tasks and a separate pool for
// tasks with a blocking step (panels, downloads), so a task that waits for the
// user or the network never holds a worker that other commands need.
#include <cstddef>
#include <functional>
#include <stop_token>

#include "core/app/task_pool.h"

namespace vessa {

class Runtime {
 public:
  // Panels wait for the user and downloads for the network; a few of them at
  // once must not hold up each other.
  explicit Runtime(std::size_t workers = default_workers(), std::size_t blocking_threads = 8);
  // Cancels, then lets the pools finish what they hold.
  ~Runtime() { cancel(); }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs a command task on a worker thread. The task must not wait on a panel
  // or the network.
  void spawn(std::function<void()> task);
  // Runs a command task that has a blocking step on the blocking pool: its
  // wait never occupies a worker.
  void spawn_blocking(std::function<void()> task);

  // Asks blocking steps in flight to give up, and later ones to give up at
  // once: with the window gone nobody waits for their answers.
  void cancel() { cancel_.request_stop(); }
  std::stop_token cancelled() const { return cancel_.get_token(); }

  static std::size_t default_workers();

 private:
  std::stop_source cancel_;
  TaskPool blocking_;
  TaskPool workers_;
};

}  // namespace vessa
