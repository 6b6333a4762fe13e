// The workspace as the recovery store keeps it: every tab in order, with the
// text only where neither a sample nor the bound file can give it back.
import { editableSource, isDirty } from './documents.js';
import { shell } from './state.js';

export function workspaceSnapshot() {
  return {
    active: Math.max(shell.tabs.indexOf(shell.activeId), 0),
    tabs: shell.tabs.map((id) => tabSnapshot(shell.docs.get(id))),
  };
}

function tabSnapshot(doc) {
  const dirty = isDirty(doc);
  const restorable = doc.nativeId != null || Boolean(doc.sample);
  return {
    name: doc.name,
    mode: doc.mode,
    line: doc.line,
    sample: Boolean(doc.sample),
    nativeId: doc.nativeId ?? null,
    dirty,
    media: [...doc.media.values()].map(({ id, name, type, kind }) => ({ id, name, type, kind })),
    source: restorable && !dirty ? null : editableSource(doc),
  };
}
