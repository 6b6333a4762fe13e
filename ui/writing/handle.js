// The editor handle: the operations the shell may call on a mounted editor.
import { isolateHistory } from '@codemirror/commands';
import { EditorView } from '@codemirror/view';
import { openFind } from './find.js';
import { focusView } from './focus.js';
import { outlineTargetEffect } from './outline-target.js';
import { refreshEffect } from './refresh.js';
import { slashQuery } from './slash-query.js';
import { showTokensEffect } from './token-marks.js';

// Space kept above a line the outline scrolls to the top.
const revealMargin = 32;

export function editorHandle(view, textOnly) {
  return {
    focus() {
      focusView(view);
    },
    // Opens find, with the replace row when asked; false if it could not.
    find(withReplace = false) {
      return openFind(view, withReplace);
    },
    position() {
      return view.state.selection.main.head;
    },
    refresh() {
      view.dispatch({ effects: refreshEffect.of(null) });
    },
    // The text position under a point of the page, or null outside the editor.
    positionAt(x, y) {
      const box = view.dom.getBoundingClientRect();
      if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return null;
      return view.posAtCoords({ x, y }, false);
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
