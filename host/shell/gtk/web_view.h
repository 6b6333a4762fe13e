#pragma once
// The web view that shows the interface: bridge injected, navigation kept
// inside the app origin, no new windows.
#include <webkit2/webkit2.h>

namespace vessa::shell::gtk {

struct ViewOptions {
  bool automation = false;
  // Off where the GL renderer draws on the CPU: there compositing costs more
  // CPU and memory than painting the page without it.
  bool accelerated_compositing = true;
  // The user's caret blink setting, for the caret the page draws.
  bool caret_blinks = true;
};

// A floating widget reference, as GTK constructors return.
WebKitWebView* create_web_view(WebKitWebContext* context, const ViewOptions& options);

}  // namespace vessa::shell::gtk
