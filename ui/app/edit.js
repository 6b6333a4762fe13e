// The common reaction to an edit in the writing editor or a source editor.
import { isDirty } from './documents.js';
import { refreshInspector, updateDraftStats } from './inspector.js';
import { updateProjection } from './preview.js';
import { scheduleRecovery } from './recovery.js';
import { updateStatus } from './status.js';
import { previewDelay, view } from './view.js';

// `scroll` is the preview pane when one is shown beside the editor.
export function onDocumentEdit(doc, source, scroll) {
  doc.source = source;
  doc.outlineLine = null;
  doc.formatted = null;
  scheduleRecovery();
  // The status only changes when dirtiness flips.
  if (document.getElementById('dirty').hidden === isDirty(doc)) updateStatus(doc);
  clearTimeout(view.previewTimer);
  view.previewTimer = setTimeout(() => {
    // Measured only for the widget here; an open inspector measures for itself.
    if (!document.getElementById('writer-metrics').hidden) updateDraftStats(doc);
    if (scroll) updateProjection(doc, scroll);
    else refreshInspector(doc);
  }, previewDelay);
}
