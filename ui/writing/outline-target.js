// The line the outline last jumped to, marked until the next edit or
// selection change.
import { StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

export const outlineTargetEffect = StateEffect.define({ map: (offset, mapping) => mapping.mapPos(offset) });

const targetLine = Decoration.line({ class: 'outline-target' });

export const outlineTarget = StateField.define({
  create: () => null,
  update(offset, tr) {
    const target = tr.effects.find((effect) => effect.is(outlineTargetEffect));
    if (target) return target.value;
    return tr.docChanged || tr.selection ? null : offset;
  },
  provide: (field) => EditorView.decorations.from(field, (offset) => (
    offset === null ? Decoration.none : Decoration.set(targetLine.range(offset))
  )),
});
