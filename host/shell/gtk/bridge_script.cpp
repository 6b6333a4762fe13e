/*
 * Builds the page-side bridge and the script text that calls into it. bridge_content_manager
 * prepends a VessaCaretBlinks flag to the generated bridge source and injects the result at
 * document start in the top frame, limited to the app URL pattern. event_script produces a call to
 * window.__vessaHostDispatch with the event name and payload as JSON literals.
 */
#include "bridge_script.h"

#include "bridge_js.h"  // generated from bridge.js
#include "origin.h"

namespace vessa::shell::gtk {

GPtr<WebKitUserContentManager> bridge_content_manager(bool caret_blinks) {
  GPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  const gchar* allow[] = {app_url_pattern, nullptr};
  const std::string source = std::string("window.VessaCaretBlinks = ") + (caret_blinks ? "true" : "false") + ";\n" + bridge_js;
  GPtr<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(manager.get(), script.get());
  return manager;
}

std::string event_script(std::string_view event, const Json& payload) {
  // ASCII-only JSON is a valid JS literal for any text, invalid UTF-8 replaced.
  auto literal = [](const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); };
  return "window.__vessaHostDispatch(" + literal(Json(std::string(event))) + ", " + literal(payload) + ");";
}

}  // namespace vessa::shell::gtk
