#pragma once
// The bridge script injected into the app's page, and the calls into it.
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "gobject_ptr.h"
#include "shell/shell.h"

namespace vessa::shell::gtk {

// A content manager that injects the bridge at document start, top frame of
// the app origin only, and tells the page whether the user's caret blinks.
GPtr<WebKitUserContentManager> bridge_content_manager(bool caret_blinks);

// Script delivering one host event to the page's listeners.
std::string event_script(std::string_view event, const Json& payload);

}  // namespace vessa::shell::gtk
