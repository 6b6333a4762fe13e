#pragma once
// The system clipboard (the CLIPBOARD selection), written as plain text.
#include <string_view>

namespace vessa::shell::gtk {

// Clears the clipboard and takes it over with `text`; main thread only. False
// when the display refused the ownership.
bool set_clipboard_text(std::string_view text);

}  // namespace vessa::shell::gtk
