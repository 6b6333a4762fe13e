#pragma once
// The command channel: the page POSTs to ipc://localhost/<command>.
#include <webkit2/webkit2.h>

#include <functional>

#include "shell/shell.h"
#include "window.h"

namespace vessa::shell::gtk {

struct IpcRoutes {
  // The window whose page may call the host from `view`, or null.
  std::function<ShellWindow*(WebKitWebView* view)> caller;
  std::function<void(Invocation)> dispatch;
};

void register_ipc_scheme(WebKitWebContext* context, IpcRoutes routes);

}  // namespace vessa::shell::gtk
