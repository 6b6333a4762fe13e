#pragma once
// The engine's own caret, held still: the page draws the caret in its
// editors and blinks it itself.

namespace vessa::shell::gtk {

// Before the first web view: a caret already shown keeps whatever phase it
// was in when the blink time changes, which may be hidden. Returns whether
// the user's settings have the caret blink.
bool hold_native_caret();

}  // namespace vessa::shell::gtk
