// The line window: large records are edited 240 lines at a time in a plain
// text field, and each edit is spliced back into the whole text.
import { button, el } from './dom.js';
import { scheduleRecovery } from './recovery.js';
import { windowLines } from './state.js';
import { updateStatus } from './status.js';

const lineNumber = new Intl.NumberFormat('zh-CN');

export function renderLarge(doc) {
  const pane = el('div', 'source-pane');
  const bar = el('div', 'large-bar');
  const info = el('span', 'large-info');
  const field = el('input', 'field');
  field.type = 'number';
  field.min = '1';
  field.step = '1';
  field.setAttribute('aria-label', '跳转到行');
  const text = el('textarea');
  text.id = 'source';
  text.spellcheck = false;
  text.wrap = 'off';
  text.setAttribute('aria-label', '编辑当前行窗口');

  let range;
  const jump = (requested) => {
    range = positionWindow(doc.source, Math.max(1, Math.floor(Number(requested)) || 1));
    doc.line = range.line;
    scheduleRecovery();
    field.value = String(range.line);
    info.textContent = `大文件模式 · 第 ${lineNumber.format(range.line)}–${lineNumber.format(range.last)} 行`;
    text.value = doc.source.slice(range.from, range.to);
    text.scrollTop = 0;
  };
  const go = button('跳转', () => jump(field.value));
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing) return;
    event.preventDefault();
    go.click();
  });
  text.addEventListener('input', () => {
    doc.source = doc.source.slice(0, range.from) + text.value + doc.source.slice(range.to);
    range.to = range.from + text.value.length;
    scheduleRecovery();
    updateStatus(doc);
  });
  bar.append(
    info,
    button('上一段', () => jump(range.line - windowLines)),
    button('下一段', () => jump(range.last + 1)),
    field,
    go,
  );
  pane.append(bar, text);
  document.getElementById('content').append(pane);
  jump(doc.line);
}

// The window of at most `windowLines` lines from the requested line (1-based),
// clamped to the last line: first and last line numbers and the offsets of its
// text, without the line break that ends it.
export function positionWindow(text, requested) {
  let line = 1;
  let from = 0;
  while (line < requested) {
    const next = text.indexOf('\n', from);
    if (next === -1) break;
    from = next + 1;
    line += 1;
  }
  let last = line;
  let to = text.indexOf('\n', from);
  while (to !== -1 && last - line + 1 < windowLines) {
    to = text.indexOf('\n', to + 1);
    last += 1;
  }
  return { line, last, from, to: to === -1 ? text.length : to };
}
