#include "main_thread.h"

#include <glib.h>

#include <memory>

namespace vessa::shell::gtk {

bool on_main_thread_now() { return g_main_context_is_owner(g_main_context_default()); }

void run_on_main_thread(std::function<void()> work) {
  using Work = std::function<void()>;
  auto queued = std::make_unique<Work>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      queued.release(), [](gpointer data) { std::unique_ptr<Work>(static_cast<Work*>(data)); });
}

}  // namespace vessa::shell::gtk
