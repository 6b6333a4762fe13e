// The compressed copy: a gzip file of the active record's text as it is now.
import { button, el, size } from './dom.js';
import { showPanel } from './dialog.js';
import { activeDoc, editableSource } from './documents.js';
import { download } from './download.js';
import { shell } from './state.js';

export function showCompression() {
  const doc = activeDoc();
  if (!doc) return;
  // Taken now: later edits do not change the copy.
  const data = new Blob([editableSource(doc)], { type: 'text/plain;charset=utf-8' });
  const name = `${doc.name}.gz`;
  showPanel('压缩副本', (body) => {
    const status = el('p', 'compression-status', '');
    status.setAttribute('aria-live', 'polite');
    const actions = el('div', 'dialog-actions');
    const start = button('生成压缩副本', async () => {
      start.disabled = true;
      try {
        const packed = await gzip(data);
        status.textContent = `压缩后 ${size(packed.size)}`;
        const verb = shell.desktop ? '保存' : '下载';
        actions.replaceChildren(button(`${verb} ${name}`, () => download(packed, name), 'primary'));
      } catch {
        status.textContent = '当前浏览器无法压缩此文件。';
        start.disabled = false;
      }
    }, 'primary');
    if (typeof CompressionStream !== 'function') {
      start.disabled = true;
      status.textContent = '当前浏览器不支持 gzip 压缩。';
    }
    actions.append(start);
    body.append(el('p', '', `原文 ${size(data.size)} · gzip · 文本副本`), status, actions);
  });
}

async function gzip(blob) {
  const packed = await new Response(blob.stream().pipeThrough(new CompressionStream('gzip'))).arrayBuffer();
  return new Blob([packed], { type: 'application/gzip' });
}
