// Opening files (host dialog or browser import) and new drafts.
import { newDocument, openDoc } from './documents.js';
import { singleFlight } from './single-flight.js';
import { largeThreshold, maxFileBytes, shell } from './state.js';
import { flash } from './toast.js';
import { view } from './view.js';

const importable = /\.(md|markdown|txt|json|jsonl|ndjson|yaml|yml|csv|tsv)$/i;
const markdownName = /\.(md|markdown)$/i;

export const saveLabel = shell.desktop ? '保存' : '下载源文件';

// Splits off a BOM and detects the line endings; only an all-CRLF text is
// turned into LF, mixed text keeps every CR.
export function decodeDocument(decoded) {
  const bom = decoded.startsWith('\uFEFF') ? '\uFEFF' : '';
  const text = decoded.slice(bom.length);
  // Most files have no CR at all: spare a copy of a text that may be 8 MiB.
  if (!text.includes('\r')) return { source: text, bom, newline: '\n' };
  const pairFree = text.replaceAll('\r\n', '');
  const crlf = text.includes('\r\n');
  const newline = pairFree.includes('\r') || (crlf && pairFree.includes('\n')) ? 'mixed' : crlf ? '\r\n' : '\n';
  return { source: newline === '\r\n' ? text.replaceAll('\r\n', '\n') : text, bom, newline };
}

function openTextDocument(name, decoded, bytes, nativeId) {
  if (decoded.includes('\0')) throw new Error('需要 UTF-8 文本');
  const existing = nativeId == null ? null : [...shell.docs.values()].find((doc) => doc.nativeId === nativeId);
  if (existing) {
    openDoc(existing.id);
    return;
  }
  const { source, bom, newline } = decodeDocument(decoded);
  const large = bytes >= largeThreshold;
  const writable = markdownName.test(name) && newline !== 'mixed' && !large;
  const mode = writable ? 'write' : VessaPlugins.supported(name) ? 'split' : 'source';
  const doc = newDocument(name, source, { bom, newline, nativeId, large, mode });
  openDoc(doc.id);
  if (newline === 'mixed') flash('编辑混合行尾文件时可能归一化行尾。');
}

// Browser mode: files chosen in #file-input, each opened in turn.
export async function importFiles(files) {
  const notes = [];
  for (const file of files) {
    if (!importable.test(file.name) || file.size > maxFileBytes) {
      notes.push(`${file.name}（格式限制或超过 8 MiB）`);
      continue;
    }
    try {
      // The BOM stays in the text so that decoding sees it.
      const text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(await file.arrayBuffer());
      openTextDocument(file.name, text, file.size);
    } catch {
      notes.push(`${file.name}（需要 UTF-8 文本）`);
    }
  }
  if (notes.length) flash(`未打开 ${notes.join('、')}`);
}

export async function openFiles() {
  if (!shell.desktop) {
    document.getElementById('file-input').click();
    return;
  }
  await singleFlight(async () => openHostResult(await shell.desktop.open()));
}

// The host's answer to an open: sessions to show as tabs, and per-file errors.
export function openHostResult({ files, errors }) {
  // A file that fails to open stops the rest, error list included.
  for (const file of files) {
    openTextDocument(file.name, file.source, utf8Length(file.source), file.id);
  }
  if (errors.length) flash(`未打开 ${errors.join('、')}`);
}

// Counted without encoding: the text may be 8 MiB. The host sends valid
// UTF-8, so every surrogate is half of a four-byte pair.
function utf8Length(text) {
  let bytes = text.length;
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    if (code >= 0x80) bytes += code < 0x800 || (code >= 0xd800 && code <= 0xdfff) ? 1 : 2;
  }
  return bytes;
}

// The draft's number is the id it gets, so the first one after the samples is 未命名-5.md.
export function createDraft() {
  const doc = newDocument(`未命名-${shell.sequence + 1}.md`, '');
  openDoc(doc.id);
  view.writingEditor?.view.focus();
}
