#pragma once
// The page's calls that have not been answered yet. When the event loop ends
// the application waits for them, so no task outlives the windows, panels and
// application object that its call refers to.
#include "shell/shell.h"

namespace vessa::shell::gtk {

class PendingCalls {
 public:
  // Main thread. The call counts as pending until its answer has passed
  // through the main thread (delivered, or dropped for a closed page).
  Invocation track(Invocation call);
  // Main thread, with the loop ended: runs what the tasks queue there (their
  // answers, panel requests refused for lack of a window) until none is pending.
  void wait_all();

 private:
  int pending_ = 0;  // main thread only
};

}  // namespace vessa::shell::gtk
