// The inspector column: the outline, the attachments and the file details of
// the active record, rebuilt wholesale and only while the column is shown.
import { closeDrawers } from './columns.js';
import { button, el, size } from './dom.js';
import { activeDoc, editableSource } from './documents.js';
import { download } from './download.js';
import { outlineFromSource } from './outline.js';
import { flash } from './toast.js';
import { editorShowing } from './view.js';

const number = new Intl.NumberFormat('zh-CN');
const newlineNames = { '\n': 'LF', '\r\n': 'CRLF', mixed: '混合' };
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

const isClosed = () => {
  const classes = document.getElementById('workspace').classList;
  return classes.contains('outline-off') && !classes.contains('mobile-outline');
};

// `doc` defaults to the active record; null renders an empty inspector.
export function refreshInspector(doc = activeDoc()) {
  if (isClosed()) return;
  renderMetadata(doc, doc ? outlineFromSource(doc) : []);
}

export function renderMetadata(doc, headings = []) {
  if (isClosed()) return;
  const outline = document.getElementById('outline');
  const attachments = document.getElementById('attachments');
  const details = document.getElementById('details');
  outline.replaceChildren();
  attachments.replaceChildren();
  details.replaceChildren();
  document.getElementById('inspector-title').textContent = headings.length ? '文档大纲' : '文件信息';
  outline.hidden = headings.length === 0;
  attachments.hidden = !doc?.media.size;
  if (!doc) return;
  renderOutline(doc, outline, headings);
  if (doc.media.size) renderAttachments(doc, attachments);
  for (const [label, value] of updateDraftStats(doc)) {
    const row = el('div', 'detail-row');
    row.append(el('span', '', label), el('span', '', value));
    details.append(row);
  }
  details.append(el('div', 'file-attributes', fileAttributes(doc)));
}

function renderOutline(doc, outline, headings) {
  const current = headings.find((entry) => entry.line === doc.outlineLine) ?? headings[0];
  for (const entry of headings) {
    const item = button(entry.label, () => chooseEntry(doc, outline, item, entry), `outline-item level-${Math.min(entry.level, 3)}`);
    item.dataset.line = String(entry.line);
    if (entry === current) markCurrent(item);
    outline.append(item);
  }
}

function markCurrent(item) {
  item.classList.add('current');
  item.setAttribute('aria-current', 'location');
}

function chooseEntry(doc, outline, item, entry) {
  for (const other of outline.querySelectorAll('.current')) {
    other.classList.remove('current');
    other.removeAttribute('aria-current');
  }
  markCurrent(item);
  doc.outlineLine = entry.line;
  closeDrawers();
  editorShowing(doc)?.view.revealLine(entry.line + 1);
  revealInPreview(entry.id);
}

function revealInPreview(id) {
  const pane = document.querySelector('#content .paper-scroll');
  if (!pane) return;
  for (const marked of pane.querySelectorAll('.outline-target')) marked.classList.remove('outline-target');
  const target = pane.querySelector(`#${id}`);
  if (!target) return;
  target.classList.add('outline-target');
  const top = target.getBoundingClientRect().top - pane.getBoundingClientRect().top + pane.scrollTop;
  pane.scrollTo({ top, behavior: reducedMotion.matches ? 'instant' : 'smooth' });
}

function renderAttachments(doc, attachments) {
  attachments.append(el('p', 'empty', '附件'));
  for (const entry of doc.media.values()) {
    attachments.append(button(entry.name, () => saveAttachment(entry), 'attachment-link'));
  }
}

async function saveAttachment(entry) {
  try {
    await window.VessaAssets.hydrate(entry);
    await download(entry.file, entry.name);
  } catch (failure) {
    if (failure?.name !== 'AbortError') flash(String(failure));
  }
}

function fileAttributes(doc) {
  const bytes = new TextEncoder().encode(editableSource(doc)).length;
  return [
    `编码 UTF-8${doc.bom ? ' BOM' : ''}`,
    `换行 ${newlineNames[doc.newline]}`,
    `大小 ${size(bytes)}`,
  ].join(' · ');
}

// The statistics as label and value pairs; also refreshes the metrics widget.
export function updateDraftStats(doc) {
  if (!doc || doc.large) return [];
  if (doc.statsSource !== doc.source) {
    doc.stats = window.VessaWriting.measure(doc.source, /\.(md|markdown)$/i.test(doc.name));
    doc.statsSource = doc.source;
  }
  const { words, paragraphs, minutes } = doc.stats;
  document.getElementById('metrics-brief').textContent = `${number.format(words)} 字 · ${number.format(minutes)} 分钟`;
  document.getElementById('metrics-detail').textContent =
    `${number.format(paragraphs)} 段 · 预计阅读 ${number.format(minutes)} 分钟`;
  return [['字数', number.format(words)], ['段落', number.format(paragraphs)], ['预计阅读', `${number.format(minutes)} 分钟`]];
}
