// Creates an editor inside a host element and returns its handle.
import { history, defaultKeymap, historyKeymap } from '@codemirror/commands';
import { EditorState } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { markdownLanguage } from './markdown.js';

// The page's policy admits style elements only with this nonce; the editor
// injects its own sheets.
const styleNonce = 'qx-palette';

export function mount(parent, { source, onChange }) {
  const state = EditorState.create({
    doc: source,
    extensions: [
      EditorView.cspNonce.of(styleNonce),
      EditorView.contentAttributes.of({ 'aria-label': '写作编辑区', spellcheck: 'false' }),
      EditorView.lineWrapping,
      markdownLanguage.extension,
      history(),
      keymap.of([...historyKeymap, ...defaultKeymap]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) onChange(update.state.doc.toString());
      }),
    ],
  });
  const view = new EditorView({ state, parent });
  return {
    view,
    destroy() {
      const saved = { state: view.state, top: view.scrollDOM.scrollTop };
      view.destroy();
      return saved;
    },
  };
}
