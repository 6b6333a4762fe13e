// Token colours of the text-only editor, as the formatter reports them. The
// marks belong to one text: any edit clears them until the next report.
import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';
import { tokenRuns } from '../app/tokens.js';

export const showTokensEffect = StateEffect.define();

// Tokens come from a worker, so anything malformed is dropped quietly.
function markTokens(tokens, length) {
  const marks = tokenRuns(tokens, length)
    .map(({ index, value, role }) => Decoration.mark({ class: role }).range(index, index + value.length));
  return Decoration.set(marks, true);
}

export const tokenMarks = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    const shown = tr.effects.find((effect) => effect.is(showTokensEffect));
    if (shown) return markTokens(shown.value, tr.state.doc.length);
    return tr.docChanged ? Decoration.none : marks;
  },
  provide: (field) => EditorView.decorations.from(field),
});
