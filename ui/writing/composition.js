// Decorations are only mapped while an input method composes, so they are
// rebuilt once the composition has ended, unless the editor is gone by then.
import { EditorView } from '@codemirror/view';
import { refreshEffect } from './refresh.js';

export const compositionEnd = EditorView.domEventHandlers({
  compositionend(event, view) {
    requestAnimationFrame(() => {
      if (view.dom.isConnected) view.dispatch({ effects: refreshEffect.of(null) });
    });
  },
});
