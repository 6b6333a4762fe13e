#include "core/app/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace vessa {
namespace {

using namespace std::chrono_literals;

template <class T>
T await(std::future<T>& future) {
  if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("timed out");
  return future.get();
}

struct BlockingRun {
  std::thread::id task_thread;
  std::thread::id job_thread;
  std::variant<int, shell::Error> result;
};

BlockingRun run_blocking_from_task(Runtime& runtime, std::function<int()> job) {
  std::promise<BlockingRun> done;
  auto future = done.get_future();
  runtime.spawn([&] {
    BlockingRun run;
    run.task_thread = std::this_thread::get_id();
    run.result = runtime.run_blocking<int>([&] {
      run.job_thread = std::this_thread::get_id();
      return job();
    });
    done.set_value(run);
  });
  return await(future);
}

TEST(Runtime, BlockingJobRunsOnItsOwnPoolAndHandsBackItsValue) {
  Runtime runtime;
  auto run = run_blocking_from_task(runtime, [] { return 42; });
  EXPECT_EQ(std::get<int>(run.result), 42);
  EXPECT_NE(run.job_thread, run.task_thread);
  EXPECT_NE(run.job_thread, std::this_thread::get_id());
  EXPECT_NE(run.task_thread, std::this_thread::get_id());
}

TEST(Runtime, BlockingJobThatThrowsBecomesAnError) {
  Runtime runtime;
  auto run = run_blocking_from_task(runtime, []() -> int { throw std::runtime_error("panel could not be shown"); });
  ASSERT_TRUE(std::holds_alternative<shell::Error>(run.result));
  EXPECT_EQ(std::get<shell::Error>(run.result).text, "panel could not be shown");
}

TEST(Runtime, TwoTasksRunAtTheSameTime) {
  Runtime runtime;
  std::promise<void> first_started, second_started;
  auto first = first_started.get_future().share();
  auto second = second_started.get_future().share();
  std::promise<bool> first_saw, second_saw;
  auto first_result = first_saw.get_future();
  auto second_result = second_saw.get_future();
  // Each waits for the other: with a single worker this would time out.
  runtime.spawn([&] {
    first_started.set_value();
    first_saw.set_value(second.wait_for(10s) == std::future_status::ready);
  });
  runtime.spawn([&] {
    second_started.set_value();
    second_saw.set_value(first.wait_for(10s) == std::future_status::ready);
  });
  EXPECT_TRUE(await(first_result));
  EXPECT_TRUE(await(second_result));
}

TEST(TaskPool, DestructionRunsTheJobsStillQueued) {
  std::atomic<int> ran = 0;
  {
    TaskPool pool(1);
    pool.submit([&] {
      std::this_thread::sleep_for(20ms);
      ++ran;
    });
    for (int i = 0; i < 10; ++i) pool.submit([&] { ++ran; });
  }
  EXPECT_EQ(ran, 11);
}

}  // namespace
}  // namespace vessa
