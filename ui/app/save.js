// Saving a document: through the host on the desktop (with conflict and Save
// As handling), as a download of its text in the browser.
import { confirmPanel } from './dialog.js';
import { activeDoc, editableSource, format } from './documents.js';
import { download } from './download.js';
import { render } from './render.js';
import { singleFlight } from './single-flight.js';
import { shell } from './state.js';
import { flash } from './toast.js';
import { view } from './view.js';

// The "save" action for the active record.
export function downloadDoc() {
  const doc = activeDoc();
  if (!doc) return;
  if (shell.desktop) {
    saveDocument(doc, false);
    return;
  }
  download(new Blob([editableSource(doc)], { type: 'text/plain;charset=utf-8' }), doc.name);
  flash(doc.media.size ? '已下载源文件，附件可从插入附件面板单独保存。' : `已下载 ${doc.name}`);
}

// Desktop only. Without a session, or as a copy, the host asks for a new file.
export function saveDocument(doc, asCopy) {
  return singleFlight(async () => {
    // Text typed while the host writes keeps the record dirty.
    const snapshot = doc.source;
    const id = asCopy ? null : doc.nativeId ?? null;
    const result = await shell.desktop.save(id, doc.name, editableSource(doc));
    if (result.status === 'cancelled') return;
    if (result.status === 'conflict') {
      offerSaveAs(doc);
      return;
    }
    await bindToSavedFile(doc, result, snapshot);
  });
}

function offerSaveAs(doc) {
  confirmPanel('磁盘文件已更改', '当前编辑已保留。可以另存为一个新文件。', '另存为…', () => saveDocument(doc, true));
}

async function bindToSavedFile(doc, { id, name }, snapshot) {
  const oldId = doc.nativeId;
  const oldFormat = format(doc);
  doc.nativeId = id;
  doc.name = name;
  doc.initial = snapshot;
  delete doc.recoveredDirty;
  delete doc.sample;
  // A failure here leaves the record bound to the new file, the view as it was.
  if (oldId != null && oldId !== id) await shell.desktop.forget(oldId);
  const newFormat = format(doc);
  if (newFormat !== oldFormat) {
    if (newFormat !== 'Markdown') doc.mode = 'source';
    // What is shown was built for the old format, which the view kind does
    // not tell: have it built again.
    if (view.renderedDoc === doc) view.renderedMode = null;
  }
  render();
  flash(doc.media.size ? '已保存源文。请从附件列表单独保存附件。' : `已保存 ${name}`);
}
