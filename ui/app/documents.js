// Document records: creation, the derived properties, opening and closing tabs.
import { closeDrawers } from './columns.js';
import { confirmPanel } from './dialog.js';
import { hideExportPopover } from './export-state.js';
import { render } from './render.js';
import { largeThreshold, shell } from './state.js';
import { flash } from './toast.js';

export function newDocument(name, source, options = {}) {
  shell.sequence += 1;
  const doc = {
    id: shell.sequence,
    name,
    source,
    initial: source,
    mode: 'write',
    media: new Map(),
    large: source.length >= largeThreshold,
    line: 1,
    newline: '\n',
    bom: '',
    ...options,
  };
  shell.docs.set(doc.id, doc);
  return doc;
}

export function activeDoc() {
  return shell.docs.get(shell.activeId) ?? null;
}

export function isDirty(doc) {
  return Boolean(doc.recoveredDirty) || doc.source !== doc.initial;
}

export function format(doc) {
  return VessaPlugins.resolveFormat(doc.name);
}

// Structured whether or not the formatter is installed.
export function isStructured(doc) {
  return VessaPlugins.supported(doc.name);
}

// The text as it goes to disk: BOM first, CRLF restored for CRLF files.
export function editableSource(doc) {
  const text = doc.newline === '\r\n' ? doc.source.replaceAll('\n', '\r\n') : doc.source;
  return doc.bom + text;
}

export function filenameLabel(name) {
  return name.replace(/\.(md|markdown)$/i, '') || name;
}

// Opening an open tab only activates it; tabs are never reordered.
export function openDoc(id) {
  hideExportPopover();
  if (!shell.tabs.includes(id)) shell.tabs.push(id);
  shell.activeId = id;
  closeDrawers();
  render();
}

export function closeDoc(id) {
  const doc = shell.docs.get(id);
  if (!isDirty(doc)) {
    runCloseSteps(doc);
    return;
  }
  confirmPanel('关闭文档？', '此窗口中的编辑将被丢弃。已下载的副本会保留。', '丢弃并关闭', () => runCloseSteps(doc));
}

async function runCloseSteps(doc) {
  if (shell.fileActionPending) return;
  if (doc.nativeId != null) {
    shell.fileActionPending = true;
    try {
      await shell.desktop.forget(doc.nativeId);
      shell.docs.delete(doc.id);
    } catch (failure) {
      flash(String(failure));
      return;
    } finally {
      shell.fileActionPending = false;
    }
  }
  const dirty = isDirty(doc);
  // A recovered unsaved draft has no baseline worth keeping.
  if (!doc.sample && doc.recoveredDirty) shell.docs.delete(doc.id);
  const index = shell.tabs.indexOf(doc.id);
  shell.tabs.splice(index, 1);
  if (shell.activeId === doc.id) shell.activeId = shell.tabs[Math.max(index - 1, 0)] ?? null;
  delete doc.writingState;
  delete doc.sourceState;
  delete doc.recoveredDirty;
  if (dirty || !shell.docs.has(doc.id)) {
    doc.source = doc.initial;
    for (const entry of doc.media.values()) if (entry.url) URL.revokeObjectURL(entry.url);
    doc.media.clear();
  }
  render();
}
