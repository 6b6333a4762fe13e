// Inserting an attachment: the checks, the store, the reference in the text
// and the checkpoint that keeps both.
import { activeDoc } from './documents.js';
import { onDocumentEdit } from './edit.js';
import { refreshInspector } from './inspector.js';
import { maxMediaBytes, maxMediaPerDocument, mediaKind, mediaReference, mediaType, safeMediaName } from './media-checks.js';
import { flushRecovery, recoveryReady } from './recovery.js';
import { shell } from './state.js';
import { flash } from './toast.js';
import { editorShowing } from './view.js';

// The last choice wins: {id, glyph, from, to, source}.
let mediaTarget = null;

export function setMediaTarget(doc, glyph, from, to) {
  mediaTarget = { id: doc.id, glyph, from, to, source: doc.source };
}

// The check that fails first, as its message; null when the file may go in.
function refusal(doc, file, glyph, path) {
  const kind = mediaKind(file);
  if (kind !== glyph || file.size < 1 || file.size > maxMediaBytes) return '请选择支持的附件格式，大小需低于 6 MiB。';
  if (doc.media.has(path)) return '此文档已有同名附件。';
  if (doc.media.size >= maxMediaPerDocument) return '每篇文稿最多保留 64 个附件';
  return null;
}

export async function addMedia(file) {
  const target = mediaTarget;
  const doc = target && shell.docs.get(target.id);
  if (!doc || !file || shell.fileActionPending) return;
  const name = safeMediaName(file.name);
  const path = `./assets/${name}`;
  const refused = refusal(doc, file, target.glyph, path);
  if (refused) {
    flash(refused);
    return;
  }
  shell.fileActionPending = true;
  try {
    const id = await VessaAssets.store(file);
    // The range was taken from the text of the choice; in another text it
    // would point somewhere else.
    if (!shell.tabs.includes(doc.id) || doc.source !== target.source) {
      flash('文稿已变化，请重新选择插入位置');
      return;
    }
    const kind = target.glyph;
    doc.media.set(path, { id, file, type: mediaType(file), name, url: URL.createObjectURL(file), kind });
    insertText(doc, target.from, target.to, mediaReference(kind, name));
    if (doc === activeDoc()) refreshInspector(doc);
    // The entry and its reference reach the workspace together.
    if (recoveryReady) await flushRecovery();
    flash('附件已插入并保存到草稿');
  } catch (failure) {
    flash(`无法保存草稿附件 · ${String(failure)}`);
  } finally {
    shell.fileActionPending = false;
  }
}

// Through the editor that shows the record, so its undo history has the
// change; a record shown nowhere gets the text directly.
function insertText(doc, from, to, text) {
  const editor = editorShowing(doc);
  if (editor) {
    editor.view.replace(from, to, text);
    return;
  }
  onDocumentEdit(doc, doc.source.slice(0, from) + text + doc.source.slice(to));
}
