// The editor handle: the operations the shell may call on a mounted editor.
import { isolateHistory } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { outlineTargetEffect } from './outline-target.js';
import { refreshEffect } from './refresh.js';
import { slashQuery } from './slash-query.js';
import { showTokensEffect } from './token-marks.js';

// Space kept above a line the outline scrolls to the top.
const revealMargin = 32;

// view.focus() puts the DOM caret where the state says at once, yet for
// 200 ms after a focus event CodeMirror takes a caret at the start of the
// content for the browser's own focus placement and resets it without
// reading it. A redraw in that window that moves the text node under the
// caret (hidden marks swapping sides as the cursor moves) looks just like
// that, leaves the view's record of the DOM selection stale, and the next
// read moves the cursor there. The caret is already placed, so the window
// has nothing left to guard.
function focusView(view) {
  view.focus();
  view.inputState.lastFocusTime = 0;
}

export function editorHandle(view, textOnly) {
  return {
    focus() {
      focusView(view);
    },
    position() {
      return view.state.selection.main.head;
    },
    refresh() {
      view.dispatch({ effects: refreshEffect.of(null) });
    },
    selection() {
      const { from, to, anchor, head, empty } = view.state.selection.main;
      return { from, to, anchor, head, empty };
    },
    slashQuery() {
      return slashQuery(view);
    },
    replace(from, to, text, anchor = from + text.length, head = anchor) {
      view.dispatch({ changes: { from, to, insert: text }, selection: { anchor, head }, userEvent: 'input' });
      focusView(view);
    },
    showTokens(tokens) {
      if (textOnly) view.dispatch({ effects: showTokensEffect.of(tokens) });
    },
    replaceAll(text) {
      const { state } = view;
      const changes = state.changes({ from: 0, to: state.doc.length, insert: text });
      view.dispatch({
        changes,
        selection: { anchor: Math.min(state.selection.main.head, changes.newLength) },
        userEvent: 'input.format',
        annotations: isolateHistory.of('full'),
      });
      focusView(view);
    },
    revealLine(number) {
      const { doc } = view.state;
      const line = doc.line(Math.min(Math.max(number, 1), doc.lines));
      view.dispatch({
        selection: { anchor: line.to },
        effects: [
          EditorView.scrollIntoView(line.from, { y: 'start', yMargin: revealMargin }),
          outlineTargetEffect.of(line.from),
        ],
      });
    },
    destroy() {
      const saved = { state: view.state, top: view.scrollDOM.scrollTop, scroll: view.scrollSnapshot() };
      view.destroy();
      return saved;
    },
  };
}
