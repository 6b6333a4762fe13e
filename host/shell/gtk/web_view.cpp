/*
 * Builds the web view that shows the interface. It uses the bridge content manager, turns off
 * hardware acceleration when compositing is off, and sets the automation flag. A decide-policy
 * handler keeps navigation inside the app origin and refuses new windows.
 */
#include "web_view.h"

#include "bridge_script.h"
#include "gobject_ptr.h"
#include "origin.h"

namespace vessa::shell::gtk {

namespace {

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitURIRequest* request =
          webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
      // Returning FALSE leaves app URLs to WebKit's default handling. Any other navigation, such
      // as an external link, is ignored and never opens.
      if (is_app_url(webkit_uri_request_get_uri(request))) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, const ViewOptions& options) {
  GPtr<WebKitUserContentManager> content = bridge_content_manager(options.caret_blinks);
  GPtr<WebKitSettings> settings(webkit_settings_new());
  if (!options.accelerated_compositing)
    webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content.get(), "settings", settings.get(), "is-controlled-by-automation",
                                            options.automation, nullptr));
  // No user data is passed, since decide_policy needs only the decision and its type.
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  return view;
}

}  // namespace vessa::shell::gtk
