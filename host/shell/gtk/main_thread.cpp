#include "main_thread.h"

#include <glib.h>

#include <memory>

namespace vessa::shell::gtk {

bool on_main_thread_now() { return g_main_context_is_owner(g_main_context_default()); }

void run_on_main_thread(std::function<void()> work) {
  if (on_main_thread_now()) return work();
  // Always queued from other threads, even while no loop runs: a worker that
  // could take the idle context would otherwise run GTK work itself.
  using Work = std::function<void()>;
  auto queued = std::make_unique<Work>(std::move(work));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      queued.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

}  // namespace vessa::shell::gtk
