// Wires the save and compressed-copy buttons and the host's File menu.
import { showCompression } from './compression.js';
import { panelOpen } from './dialog.js';
import { activeDoc } from './documents.js';
import { createDraft, openFiles } from './files.js';
import { downloadDoc, saveDocument } from './save.js';
import { shell } from './state.js';
import { flash } from './toast.js';

export function wireFileActions() {
  document.getElementById('save-button').addEventListener('click', () => downloadDoc());
  document.getElementById('compression-button').addEventListener('click', () => showCompression());
  shell.desktop?.listen('desktop-file-menu', onFileMenu).catch((failure) => flash(String(failure)));
}

const menuActions = new Map([
  ['file-new', createDraft],
  ['file-open', openFiles],
  ['file-save', downloadDoc],
  ['file-save-as', () => {
    const doc = activeDoc();
    if (doc) saveDocument(doc, true);
  }],
]);

// A choice made while a dialog is up or the host is busy would act behind the user's back.
function onFileMenu({ payload }) {
  if (panelOpen() || shell.fileActionPending) return;
  menuActions.get(payload)?.();
}
