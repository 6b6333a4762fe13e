/*
 * Checks how Dispatcher handles a call. It looks up the name, decodes the arguments and refuses a
 * call without a window. It then runs the body on the calling thread (Main) or on another thread
 * (Async), and replies through the Invocation's callback. test_table covers threads and exceptions
 * with small bodies. `real` uses command_table to check unknown names, argument errors and
 * close_workspace.
 */
#include "core/app/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "fake_shell.h"

namespace vessa {
namespace {

using shell::Json;
using test::Caller;

// Held closed by a test to prove an Async call is answered after dispatch returns.
std::shared_future<void> gate;

// Answers the first decoded argument, which is the text for these commands.
shell::Answer echo(CallContext&, Call& call) { return call.args.at(0); }
// Blocks its worker until the test opens gate, so the test can see dispatch return before any
// reply exists.
shell::Answer gated_echo(CallContext& context, Call& call) {
  gate.wait();
  return echo(context, call);
}
// Dispatch must turn the exception's message into an error answer under every RunsOn mode.
shell::Answer throws(CallContext&, Call&) { throw std::runtime_error("boom"); }

const std::vector<Command> test_table{
    {"echo_main", Input::Arguments, {{"text", ArgType::Text}}, RunsOn::Main, echo},
    {"echo_async", Input::Arguments, {{"text", ArgType::Text}}, RunsOn::Async, gated_echo},
    {"throws_main", Input::Arguments, {}, RunsOn::Main, throws},
    {"throws_async", Input::Arguments, {}, RunsOn::Async, throws},
    {"throws_blocking", Input::Arguments, {}, RunsOn::Blocking, throws},
};

class DispatcherTest : public testing::Test {
 protected:
  test::FakeWindow window;
  test::FakeApp app{window};
  OpenFiles files;
  Runtime runtime;
  // Both dispatchers refer to app, runtime and files. Members are built in declaration order, so
  // these must come after them.
  Dispatcher dispatcher{app, runtime, files, test_table};
  Dispatcher real{app, runtime, files, command_table()};
};

using test::error_text;

TEST_F(DispatcherTest, MainCommandRunsOnTheCallingThreadAndRepliesBeforeDispatchReturns) {
  Caller caller;
  dispatcher.dispatch(caller.call("echo_main", Json{{"text", "hi"}}, &window));
  ASSERT_TRUE(caller.replied());
  // The reply came from this thread, so the body ran inline.
  EXPECT_EQ(caller.wait().thread, std::this_thread::get_id());
  EXPECT_EQ(std::get<Json>(caller.wait().answer), "hi");
}

TEST_F(DispatcherTest, AsyncCommandReturnsAtOnceAndRepliesFromAWorker) {
  std::promise<void> open;
  gate = open.get_future().share();
  Caller caller;
  dispatcher.dispatch(caller.call("echo_async", Json{{"text", "later"}}, &window));
  // Checked while the gate is still closed, so dispatch returned before the body could answer.
  EXPECT_FALSE(caller.replied());
  open.set_value();
  const auto& reply = caller.wait();
  EXPECT_NE(reply.thread, std::this_thread::get_id());
  EXPECT_EQ(std::get<Json>(reply.answer), "later");
}

TEST_F(DispatcherTest, ABodyThatThrowsAnswersItsDescription) {
  for (auto name : {"throws_main", "throws_async", "throws_blocking"}) {
    SCOPED_TRACE(name);
    Caller caller;
    dispatcher.dispatch(caller.call(name, Json::object(), &window));
    EXPECT_EQ(error_text(caller.wait().answer), "boom");
  }
}

TEST_F(DispatcherTest, RejectsUnknownNamesIncludingOtherLetterCase) {
  // Names must match exactly: changed case, a trailing space, the empty name and a bare prefix are
  // all unknown.
  for (auto name : {"Open_Documents", "CLOSE_WORKSPACE", "open_documents ", "", "open"}) {
    SCOPED_TRACE(name);
    Caller caller;
    real.dispatch(caller.call(name, Json::object(), &window));
    EXPECT_EQ(error_text(caller.wait().answer), std::string("unknown command: ") + name);
  }
  // No body ran; in particular close_workspace never destroyed the window.
  EXPECT_EQ(window.destroyed, 0);
}

TEST_F(DispatcherTest, AnArgumentErrorIsTheReplyAndTheBodyDoesNotRun) {
  Caller caller;
  // An array body fails decoding, so close_workspace never runs and the window survives.
  real.dispatch(caller.call("close_workspace", Json::array(), &window));
  EXPECT_EQ(error_text(caller.wait().answer), "command close_workspace expects a JSON object of arguments");
  EXPECT_EQ(window.destroyed, 0);
}

TEST_F(DispatcherTest, ACallWithoutAWindowIsRefused) {
  Caller caller;
  real.dispatch(caller.call("close_workspace", Json::object(), nullptr));
  EXPECT_EQ(error_text(caller.wait().answer), "no calling window");
}

TEST_F(DispatcherTest, CloseWorkspaceDestroysTheCallingWindowAnswersNullAndCancelsBlockingSteps) {
  Caller caller;
  real.dispatch(caller.call("close_workspace", Json::object(), &window));
  ASSERT_TRUE(caller.replied());
  EXPECT_EQ(std::get<Json>(caller.wait().answer), nullptr);
  EXPECT_EQ(window.destroyed, 1);
  // A successful close also requests a stop on the runtime's cancellation token.
  EXPECT_TRUE(runtime.cancelled().stop_requested());
}

TEST_F(DispatcherTest, CloseWorkspaceAnswersTheDestroyErrorAndCancelsNothing) {
  window.destroy_error = shell::Error{"window is gone"};
  Caller caller;
  real.dispatch(caller.call("close_workspace", Json::object(), &window));
  EXPECT_EQ(error_text(caller.wait().answer), "window is gone");
  // When destroy fails, its error is the answer and no stop is requested.
  EXPECT_FALSE(runtime.cancelled().stop_requested());
}

}  // namespace
}  // namespace vessa
