/*
 * Turns on WebDriver automation for a web context and gives each session the caller's main view.
 * allow_automation moves the application name and the view getter into a heap Automation owned by
 * the "automation-started" connection. On each session start, started names the session after the
 * application and connects create_web_view, which answers main_view().
 */
#include "automation.h"

#include <memory>

#include "gobject_ptr.h"

namespace vessa::shell::gtk {

namespace {

struct Automation {
  std::string application_name;
  std::function<WebKitWebView*()> main_view;
};

WebKitWebView* create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Automation*>(data)->main_view();
}

void started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& automation = *static_cast<Automation*>(data);
  GPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), automation.application_name.c_str());
  webkit_automation_session_set_application_info(session, info.get());
  // The session's handler shares the Automation pointer without a destroy notify, so the object
  // stays owned by the context's connection.
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), data);
}

}  // namespace

void allow_automation(WebKitWebContext* context, std::string application_name,
                      std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto automation = std::make_unique<Automation>(Automation{std::move(application_name), std::move(main_view)});
  // The Automation is released to the connection; the destroy notify takes it back into a
  // unique_ptr and deletes it when the connection goes.
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(started), automation.release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Automation>(static_cast<Automation*>(data)); }, GConnectFlags(0));
}

}  // namespace vessa::shell::gtk
