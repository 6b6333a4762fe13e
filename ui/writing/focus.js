// Focusing the editor from code.
// view.focus() puts the DOM caret where the state says at once, yet for
// 200 ms after a focus event CodeMirror takes a caret at the start of the
// content for the browser's own focus placement and resets it without
// reading it. A redraw in that window that moves the text node under the
// caret (hidden marks swapping sides as the cursor moves) looks just like
// that, leaves the view's record of the DOM selection stale, and the next
// read moves the cursor there. The caret is already placed, so the window
// has nothing left to guard.
export function focusView(view) {
  view.focus();
  view.inputState.lastFocusTime = 0;
}
