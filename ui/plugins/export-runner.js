// Runs one export: checks the plugin and the source, loads the content model
// and the writer on first use, and checks what the writer made. The job can
// be cancelled by the caller's signal or by any change of the plugin.
import { exceedsBytes } from '../app/workspace-limits.js';
import { exportName } from './export-name.js';
import { load } from './script-loader.js';
import { slots } from './slots.js';

const maxSourceBytes = 262144;
const maxOutputBytes = 33554432;

function requireEnabled(id) {
  const slot = slots.get(id);
  if (slot?.descriptor.kind !== 'export' || !slot.installed || !slot.enabled) throw new Error('该导出插件已停用。');
  return slot;
}

function requireSmallSource(source) {
  // Counted both ways: in UTF-16 units and in UTF-8 bytes.
  if (exceedsBytes(source, maxSourceBytes)) {
    throw new Error('当前导出插件支持 256 KiB 以内的源文本。');
  }
}

function requireFitting(result, mime) {
  if (!(result instanceof Blob) || result.type !== mime || result.size === 0 || result.size > maxOutputBytes) {
    throw new Error('生成文件为空或超过 32 MiB，请减少图片或拆分文档。');
  }
}

export async function runExport(id, snapshot, signal) {
  const slot = requireEnabled(id);
  requireSmallSource(snapshot.source);
  const { descriptor } = slot;
  const job = new AbortController();
  const generation = slot.generation;
  const checkpoint = () => {
    if (job.signal.aborted || slot.generation !== generation) throw new DOMException('导出已取消', 'AbortError');
  };
  const follow = () => job.abort();
  if (signal?.aborted) job.abort();
  else signal?.addEventListener('abort', follow, { once: true });
  slot.jobs.add(job);
  try {
    checkpoint();
    const [parse, write] = await Promise.all([
      load('export/content.js', () => window.VessaExportContent?.parse),
      load(descriptor.path, () => window[descriptor.writer]),
    ]);
    checkpoint();
    const result = await write(parse(snapshot), checkpoint);
    checkpoint();
    requireFitting(result, descriptor.mime);
    return { blob: result, name: exportName(snapshot.name, id) };
  } finally {
    signal?.removeEventListener('abort', follow);
    slot.jobs.delete(job);
  }
}
