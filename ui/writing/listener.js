// The update listener that reports edits and the slash trigger, and the
// handler of pasted or dropped files. They live in a compartment so that a
// reused state takes the new mount's callbacks.
import { Compartment } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { documentText } from './document-text.js';
import { fileInput } from './file-input.js';
import { slashAtCursor } from './slash-query.js';

export const listenerSlot = new Compartment();

// A slash, its 24 query characters at most and the blank before it fit in
// this many characters, so a longer line need not be searched.
const triggerWindow = 26;

// Unlike the slash query, this ignores focus, composition and code.
export function slashTrigger(state) {
  const { main } = state.selection;
  if (!main.empty) return false;
  const from = Math.max(state.doc.lineAt(main.head).from, main.head - triggerWindow);
  return slashAtCursor.test(state.sliceDoc(from, main.head));
}

export function changeListener(onChange, onCursor, onFiles) {
  const listener = EditorView.updateListener.of((update) => {
    if (update.docChanged) onChange(documentText(update.state.doc));
    if (onCursor && (update.docChanged || update.selectionSet || update.focusChanged)) {
      onCursor(slashTrigger(update.state));
    }
  });
  return onFiles ? [listener, fileInput(onFiles)] : listener;
}
