#pragma once
// Hops work onto the GTK main thread, where every GTK and WebKit call belongs.
#include <functional>

namespace vessa::shell::gtk {

bool on_main_thread_now();

// Runs `work` on the main thread: at once when already there, else queued.
void run_on_main_thread(std::function<void()> work);

}  // namespace vessa::shell::gtk
