// Loading a record's attachment data when it is shown, and dropping stored
// data that nothing refers to any more.
import { activeDoc } from './documents.js';
import { updateProjection } from './preview.js';
import { shell } from './state.js';
import { flash } from './toast.js';
import { view } from './view.js';

export async function hydrateDocumentMedia(doc) {
  const pending = [...doc.media].filter(([, entry]) => !entry.url);
  if (pending.length === 0) return;
  const results = await Promise.allSettled(pending.map(([, entry]) => VessaAssets.hydrate(entry)));
  // The record was closed or the entry dropped while it loaded.
  for (const [path, entry] of pending) {
    if (entry.url && doc.media.get(path) !== entry) URL.revokeObjectURL(entry.url);
  }
  if (doc !== activeDoc()) return;
  const pane = document.querySelector('#content .paper-scroll');
  if (pane) updateProjection(doc, pane);
  if (view.writingEditor?.doc === doc) view.writingEditor.view.refresh();
  if (results.some((result) => result.status === 'rejected')) flash('部分草稿附件无法恢复');
}

// Called once the stored workspace is back: whatever no record refers to now
// is an attachment of a closed tab or of a refused insertion.
export function pruneStoredMedia() {
  const keep = new Set();
  for (const doc of shell.docs.values()) for (const entry of doc.media.values()) keep.add(entry.id);
  VessaAssets.prune(keep).catch(() => {});
}
