#include "core/app/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

#include "fake_shell.h"

namespace vessa {
namespace {

using namespace std::chrono_literals;

template <class T>
T await(std::future<T>& future) {
  if (future.wait_for(10s) != std::future_status::ready) throw std::runtime_error("timed out");
  return future.get();
}

// Parks `count` tasks, each until `release` opens; returns once all have started.
void park(Runtime& runtime, void (Runtime::*spawn)(std::function<void()>), std::size_t count,
          std::shared_future<void> release) {
  auto started = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    (runtime.*spawn)([started, release] {
      started->count_down();
      release.wait();
    });
  }
  started->wait();
}

// With one pool's threads all parked, a task of the other pool still runs.
TEST(Runtime, BlockingTasksAndCommandTasksNeverWaitForEachOther) {
  struct Case {
    const char* parked;
    void (Runtime::*park_with)(std::function<void()>);
    void (Runtime::*then)(std::function<void()>);
  };
  const Case cases[] = {
      {"blocking pool", &Runtime::spawn_blocking, &Runtime::spawn},
      {"workers", &Runtime::spawn, &Runtime::spawn_blocking},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.parked);
    Runtime runtime(2, 2);
    test::Gate release;  // opens before the runtime joins its threads
    park(runtime, test.park_with, 2, release.opened());
    std::promise<std::thread::id> ran;
    auto ran_on = ran.get_future();
    (runtime.*test.then)([&] { ran.set_value(std::this_thread::get_id()); });
    EXPECT_NE(await(ran_on), std::this_thread::get_id());
  }
}

TEST(Runtime, CancelReachesTheTokenOfEveryBlockingStep) {
  Runtime runtime;
  std::stop_token before = runtime.cancelled();
  EXPECT_FALSE(before.stop_requested());
  runtime.cancel();
  EXPECT_TRUE(before.stop_requested());
  EXPECT_TRUE(runtime.cancelled().stop_requested());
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
