// The one modal dialog, shared by every confirmation and panel.
import { hideExportPopover } from './export-popover.js';
import { hideSlash } from './slash.js';

// Opens the dialog, or re-fills it when it is open already.
export function showPanel(title, contentBuilder, className = '') {
  hideSlash();
  hideExportPopover();
  const panel = document.getElementById('panel');
  document.getElementById('dialog-title').textContent = title;
  panel.className = className;
  const body = document.getElementById('dialog-body');
  body.replaceChildren();
  contentBuilder(body);
  if (!panel.open) panel.showModal();
}

export function closePanel() {
  document.getElementById('panel').close();
}
