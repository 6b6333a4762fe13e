// The one modal dialog, shared by every confirmation and panel.
import { button, el } from './dom.js';
import { hideExportPopover } from './export-state.js';
import { hideSlash } from './slash-menu.js';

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

export function panelOpen() {
  return document.getElementById('panel').open;
}

export function closePanel() {
  document.getElementById('panel').close();
}

// A question with two answers: "继续编辑" keeps things as they are, the
// primary button closes the dialog and runs `action`.
export function confirmPanel(title, text, primaryLabel, action) {
  showPanel(title, (body) => {
    const actions = el('div', 'dialog-actions');
    actions.append(
      button('继续编辑', closePanel),
      button(primaryLabel, () => {
        closePanel();
        action();
      }, 'primary'),
    );
    body.append(el('p', '', text), actions);
  });
}
