#pragma once
// Lets a WebDriver session (WebKitWebDriver) drive the main web view.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace vessa::shell::gtk {

// `main_view` answers the view a session controls; the view must have been
// created with "is-controlled-by-automation".
void allow_automation(WebKitWebContext* context, std::string application_name,
                      std::function<WebKitWebView*()> main_view);

}  // namespace vessa::shell::gtk
