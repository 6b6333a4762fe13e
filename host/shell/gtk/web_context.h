#pragma once
// The web context shared by the app's web views: where WebKit keeps its own
// data, and how the app's schemes are treated.
#include <webkit2/webkit2.h>

#include <filesystem>

#include "gobject_ptr.h"

namespace vessa::shell::gtk {

GPtr<WebKitWebContext> create_web_context(const std::filesystem::path& storage);

}  // namespace vessa::shell::gtk
