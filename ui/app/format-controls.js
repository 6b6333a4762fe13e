// What depends on the active record's format, refreshed after a plugin change.
import { activeDoc, isStructured } from './documents.js';
import { updateProjection, updateStructuredActions } from './preview.js';
import { refreshEditablePreview } from './source-pane.js';
import { updateStatus } from './status.js';
import { view } from './view.js';

export function refreshFormatControls() {
  const doc = activeDoc();
  if (!doc || !isStructured(doc)) return;
  doc.formatted = null;
  updateStatus(doc);
  updateStructuredActions(doc);
  const pane = view.renderedDoc === doc ? document.querySelector('#content > .paper-scroll') : null;
  if (pane) updateProjection(doc, pane);
  const source = view.sourceView;
  if (source?.doc === doc && source.diagnostic) refreshEditablePreview(doc, source.diagnostic, source.view);
}
