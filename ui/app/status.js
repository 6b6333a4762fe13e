// The unsaved marker, the metrics widget's and status bar's visibility, and the status text.
import { format, isDirty } from './documents.js';

const newlineLabels = { '\r\n': 'CRLF', '\n': 'LF', mixed: '混合行尾' };

export function updateStatus(doc) {
  const dirty = Boolean(doc) && isDirty(doc);
  document.getElementById('dirty').hidden = !dirty;
  document.getElementById('writer-metrics').hidden = !doc || doc.large || doc.mode !== 'write' || format(doc) !== 'Markdown';
  document.getElementById('technical-status').hidden = !doc || !(doc.large || doc.mode === 'source');
  document.getElementById('status').textContent = doc
    ? [format(doc), newlineLabels[doc.newline], dirty ? '有编辑' : 'UTF-8', doc.large ? '大文件模式' : '']
      .filter(Boolean).join(' · ')
    : '无打开文档';
}
