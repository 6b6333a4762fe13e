// Creates an editor inside a host element and returns its handle: the
// live-preview writing editor for Markdown, or the text-only editor for
// source views and structured files.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { EditorState, Prec } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { caret } from './caret.js';
import { catchUp } from './catch-up.js';
import { compositionEnd } from './composition.js';
import { continueMarkup } from './continue-markup.js';
import { findAndReplace } from './find.js';
import { editorHandle } from './handle.js';
import { changeListener, listenerSlot } from './listener.js';
import { livePreview } from './live-preview.js';
import { markdownLanguage } from './markdown.js';
import { outlineTarget } from './outline-target.js';
import { tableField } from './table-field.js';
import { tokenMarks } from './token-marks.js';

// The page's policy admits style elements only with this nonce; the editor
// injects its own sheets.
const styleNonce = 'qx-palette';

function contentAttributes(textOnly) {
  return textOnly
    ? { id: 'source', 'aria-label': '文本编辑区', spellcheck: 'false' }
    : { 'aria-label': '写作编辑区', spellcheck: 'false' };
}

function kindExtensions(textOnly, media) {
  if (textOnly) return [tokenMarks];
  return [
    markdownLanguage,
    tableField,
    livePreview(media),
    Prec.high(keymap.of([{ key: 'Enter', run: continueMarkup }])),
  ];
}

function freshState(source, textOnly, media, listener) {
  return EditorState.create({
    doc: source,
    extensions: [
      EditorView.cspNonce.of(styleNonce),
      EditorView.contentAttributes.of(contentAttributes(textOnly)),
      EditorView.lineWrapping,
      caret,
      kindExtensions(textOnly, media),
      outlineTarget,
      history(),
      findAndReplace,
      keymap.of([...historyKeymap, ...defaultKeymap]),
      compositionEnd,
      listenerSlot.of(listener),
    ],
  });
}

// A saved state keeps its own configuration; only the callbacks are new. The
// scroll position comes back as the document position that was at the top,
// mapped through the catch-up: a pixel offset would be applied against
// estimated line heights and drift by lines on every remount.
function reused(previous, source, listener) {
  const { state, changes } = catchUp(previous.state, source);
  return {
    state: state.update({ effects: listenerSlot.reconfigure(listener) }).state,
    scrollTo: previous.scroll.map(changes),
  };
}

export function mount(parent, { source, media = new Map(), previous, onChange, onCursor, onFiles, textOnly = false }) {
  const listener = changeListener(onChange, onCursor, onFiles);
  const { state, scrollTo } = previous
    ? reused(previous, source, listener)
    : { state: freshState(source, textOnly, media, listener) };
  const view = new EditorView({ state, parent, scrollTo });
  return editorHandle(view, textOnly);
}
