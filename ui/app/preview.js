// The read-only preview pane and the action row of structured records.
import { button, el, icon } from './dom.js';
import { editableSource, format, isStructured } from './documents.js';
import { formatDocument } from './format-action.js';
import { renderMetadata } from './inspector.js';
import { mdProjection } from './md-projection.js';
import { requestRender } from './render-request.js';
import { shortcut } from './shortcut-labels.js';
import { previewCharacters, shell } from './state.js';
import { flash } from './toast.js';
import { tokenRuns } from './tokens.js';
import { view } from './view.js';

const cutNote = '预览显示前 24,000 个字符。';

// Rebuilds the preview of `doc` inside the pane `scroll`, then the inspector
// with the headings it found.
export async function updateProjection(doc, scroll) {
  const source = doc.source;
  const type = format(doc);
  const structured = isStructured(doc);
  const shown = scroll.firstElementChild;
  if (type === 'Markdown') {
    // The shown article is brought up to date in place; scroll anchoring
    // holds the view.
    const paper = shown?.className === 'paper' ? shown : el('article', 'paper');
    const headings = mdProjection(doc, paper, () => startButton(doc));
    if (paper !== shown) showPaper(scroll, paper);
    renderMetadata(doc, headings);
    return;
  }
  const paper = el('article', structured ? 'paper structured-paper' : 'paper');
  if (structured && type !== '纯文本') {
    const projection = await structuredProjection(doc, source, type, scroll);
    if (!projection || !scroll.isConnected || doc.source !== source || format(doc) !== type) return;
    renderStructured(projection, paper);
  } else {
    paper.append(el('pre', '', source.slice(0, previewCharacters)));
    if (source.length > previewCharacters) paper.append(el('p', 'empty', cutNote));
  }
  if (!paper.hasChildNodes()) paper.append(startButton(doc));
  showPaper(scroll, paper);
  renderMetadata(doc, []);
}

function showPaper(scroll, paper) {
  const { scrollTop, scrollLeft } = scroll;
  scroll.replaceChildren(paper);
  scroll.scrollTop = scrollTop;
  scroll.scrollLeft = scrollLeft;
}

const startButton = (doc) => button('开始写作', () => startWriting(doc), 'status-action');

function startWriting(doc) {
  doc.mode = 'source';
  requestRender();
  view.sourceView?.view.focus();
}

// The cached or a fresh projection; none when the request was superseded.
async function structuredProjection(doc, source, type, scroll) {
  if (doc.formatted?.source === source && doc.formatted.type === type) return doc.formatted.value;
  try {
    const value = await window.VessaPlugins.projectText(doc.name, source, previewCharacters);
    if (scroll.isConnected && doc.source === source && format(doc) === type) doc.formatted = { source, type, value };
    return value;
  } catch (error) {
    if (error?.name === 'AbortError') return null;
    return {
      text: source.slice(0, previewCharacters),
      tokens: [],
      error: String(error),
      truncated: source.length > previewCharacters,
    };
  }
}

function renderStructured(projection, paper) {
  if (projection.error) paper.append(el('p', 'format-diagnostic', projection.error));
  const text = typeof projection.text === 'string' ? projection.text : '';
  const code = el('code');
  let end = 0;
  for (const token of tokenRuns(projection.tokens, text.length)) {
    // One that overlaps the run before it is left out.
    if (token.index < end) continue;
    code.append(text.slice(end, token.index), el('span', token.role, token.value));
    end = token.index + token.value.length;
  }
  code.append(text.slice(end));
  const pre = el('pre');
  pre.append(code);
  paper.append(pre);
  if (projection.truncated) paper.append(el('p', 'empty', cutNote));
}

// The format and copy actions shown above a structured record.
export function structuredActions(doc) {
  const row = el('div', 'structured-actions');
  const formatButton = button('格式化', () => formatDocument(doc), 'structured-action');
  formatButton.title = `格式化源码 · ${shortcut('F', true)}`;
  const copyButton = button('复制全文', () => copyWhole(doc), 'structured-action');
  copyButton.title = '复制当前完整源码';
  formatButton.prepend(icon('format'));
  copyButton.prepend(icon('copy'));
  row.append(formatButton, copyButton);
  return row;
}

export function updateStructuredActions(doc) {
  const formatButton = document.querySelector('#structured-tools button');
  if (formatButton) formatButton.disabled = !doc || doc.large || format(doc) === '纯文本';
}

async function copyWhole(doc) {
  try {
    await copyText(editableSource(doc));
    flash('已复制全文');
  } catch {
    flash('复制失败，请选中文本后复制。');
  }
}

async function copyText(value) {
  if (shell.desktop) await shell.desktop.copy(value);
  else await navigator.clipboard.writeText(value);
}
