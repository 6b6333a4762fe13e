#pragma once
// The async runtime: a worker pool for command tasks and a separate pool for
// blocking jobs (panels, downloads), so a long job never starves the workers.
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <variant>

#include "core/app/task_pool.h"
#include "shell/shell.h"

namespace vessa {

class Runtime {
 public:
  Runtime();
  // Runs a command task on a worker thread.
  void spawn(std::function<void()> task);
  // Runs a job on the blocking pool and waits for it (call from a task, never
  // from the main thread). A job that throws fails with its description.
  template <class T>
  std::variant<T, shell::Error> run_blocking(std::function<T()> job);

 private:
  // Declared first so it is destroyed last: draining tasks may still hand it jobs.
  TaskPool blocking_;
  TaskPool workers_;
};

template <class T>
std::variant<T, shell::Error> Runtime::run_blocking(std::function<T()> job) {
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(job));
  auto result = task->get_future();
  blocking_.submit([task] { (*task)(); });
  try {
    return result.get();
  } catch (const std::exception& error) {
    return shell::Error{error.what()};
  } catch (...) {
    return shell::Error{"blocking job failed"};
  }
}

}  // namespace vessa
