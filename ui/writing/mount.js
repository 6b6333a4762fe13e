// Creates an editor inside a host element and returns its handle: the
// live-preview writing editor for Markdown, or the text-only editor for
// source views and structured files.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { EditorState, Prec } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { catchUp } from './catch-up.js';
import { compositionEnd } from './composition.js';
import { continueMarkup } from './continue-markup.js';
import { editorHandle } from './handle.js';
import { changeListener, listenerSlot } from './listener.js';
import { markdownLanguage } from './markdown.js';
import { outlineTarget } from './outline-target.js';
import { tokenMarks } from './token-marks.js';

// The page's policy admits style elements only with this nonce; the editor
// injects its own sheets.
const styleNonce = 'qx-palette';

function contentAttributes(textOnly) {
  return textOnly
    ? { id: 'source', 'aria-label': '文本编辑区', spellcheck: 'false' }
    : { 'aria-label': '写作编辑区', spellcheck: 'false' };
}

function kindExtensions(textOnly) {
  if (textOnly) return [tokenMarks];
  return [
    markdownLanguage,
    // The table field and the live-preview plugin (given the mount's media) go here.
    Prec.high(keymap.of([{ key: 'Enter', run: continueMarkup }])),
  ];
}

function freshState(source, textOnly, listener) {
  return EditorState.create({
    doc: source,
    extensions: [
      EditorView.cspNonce.of(styleNonce),
      EditorView.contentAttributes.of(contentAttributes(textOnly)),
      EditorView.lineWrapping,
      kindExtensions(textOnly),
      outlineTarget,
      history(),
      keymap.of([...historyKeymap, ...defaultKeymap]),
      compositionEnd,
      listenerSlot.of(listener),
    ],
  });
}

// A saved state keeps its own configuration; only the callbacks are new.
function reusedState(previous, source, listener) {
  return catchUp(previous.state, source).update({ effects: listenerSlot.reconfigure(listener) }).state;
}

export function mount(parent, { source, previous, onChange, onCursor, textOnly = false }) {
  const listener = changeListener(onChange, onCursor);
  const state = previous ? reusedState(previous, source, listener) : freshState(source, textOnly, listener);
  const view = new EditorView({ state, parent });
  // Restored in the view's first measure: before it, line heights are
  // estimates, and the view would shift the offset to keep its anchor line.
  if (previous) view.requestMeasure({ read() {}, write() { view.scrollDOM.scrollTop = previous.top; } });
  return editorHandle(view, textOnly);
}
