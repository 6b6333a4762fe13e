#pragma once
// The name of the GL renderer that EGL gives on the window's display, as
// GL_RENDERER reports it: what WebKit's compositor would draw with.
#include <gdk/gdk.h>

#include <optional>
#include <string>

namespace vessa::shell::gtk {

// Nothing when the display has no EGL or no context can be made on it.
std::optional<std::string> gl_renderer(GdkDisplay* display);

}  // namespace vessa::shell::gtk
