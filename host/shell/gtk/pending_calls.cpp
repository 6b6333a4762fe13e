#include "pending_calls.h"

#include <glib.h>

#include <utility>

#include "main_thread.h"

namespace vessa::shell::gtk {

Invocation PendingCalls::track(Invocation call) {
  ++pending_;
  call.reply = [this, reply = std::move(call.reply)](Answer answer) {
    reply(std::move(answer));
    // Queued behind the answer itself, which the reply hands to the main thread.
    run_on_main_thread([this] { --pending_; });
  };
  return call;
}

void PendingCalls::wait_all() {
  while (pending_ > 0) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace vessa::shell::gtk
