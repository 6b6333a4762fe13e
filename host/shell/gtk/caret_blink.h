#pragma once
// The caret of a user who turned the blink off, kept still without WebKit's
// cost for it.

namespace vessa::shell::gtk {

// Before the first web view: a caret already shown keeps whatever phase it
// was in when the blink time changes, which may be hidden.
void steady_caret_if_blink_off();

}  // namespace vessa::shell::gtk
