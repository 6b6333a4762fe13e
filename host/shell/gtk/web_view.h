#pragma once
// The web view that shows the interface: bridge injected, navigation kept
// inside the app origin, no new windows.
#include <webkit2/webkit2.h>

namespace vessa::shell::gtk {

// A floating widget reference, as GTK constructors return.
WebKitWebView* create_web_view(WebKitWebContext* context, bool automation);

}  // namespace vessa::shell::gtk
