// Calls answered from task threads after the event loop has ended: the answer
// still runs on the main thread, and the application waits for it.
#include "shell/gtk/pending_calls.h"

#include <gtest/gtest.h>

#include <thread>

#include "shell/gtk/main_thread.h"

namespace vessa::shell::gtk {
namespace {

TEST(PendingCalls, AnAnswerFromATaskThreadRunsOnTheMainThreadAndIsWaitedFor) {
  PendingCalls calls;
  std::thread::id answered_on;
  // Like the page's reply: it hands the answer to the main thread.
  Invocation call{"install_formatter", Json::object(), nullptr,
                  [&](Answer) { run_on_main_thread([&] { answered_on = std::this_thread::get_id(); }); }};
  Invocation tracked = calls.track(std::move(call));

  std::thread task([&] { tracked.reply(Json(nullptr)); });
  task.join();
  EXPECT_EQ(answered_on, std::thread::id()) << "the task thread ran the main thread's work";
  calls.wait_all();
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace vessa::shell::gtk
