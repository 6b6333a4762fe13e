// The formatter worker: started on the first request, matched to its replies
// by request id, and stopped when it is idle, too slow, broken or outdated.
import { packageText } from './package-text.js';
import { formatSlot } from './slots.js';

const sourceLimit = 393_216;
const requestLimit = 7_000;
const idleLimit = 45_000;

let worker = null;
let loading = null;
let idleTimer;
let lastId = 0;
// Request id → { resolve, reject, timer }.
const pending = new Map();

const aborted = (reason) => new DOMException(reason, 'AbortError');

// Ends the worker and every request in flight. Callers treat the rejection
// as a cancellation, never as something to show.
export function stopWorker(reason) {
  clearTimeout(idleTimer);
  worker?.terminate();
  worker = null;
  for (const { reject, timer } of pending.values()) {
    clearTimeout(timer);
    reject(aborted(reason));
  }
  pending.clear();
}

function receive({ data }) {
  const request = pending.get(data?.id);
  if (!request) return;
  clearTimeout(request.timer);
  pending.delete(data.id);
  request.resolve(data);
  if (pending.size === 0) idleTimer = setTimeout(() => stopWorker('格式插件已释放'), idleLimit);
}

async function load() {
  const generation = formatSlot.generation;
  const text = await packageText();
  // A change of the plugin while its text was read makes that text stale.
  if (formatSlot.generation !== generation) throw aborted('格式插件已变化');
  const url = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
  try {
    worker = new Worker(url, { name: formatSlot.descriptor.id });
  } finally {
    URL.revokeObjectURL(url);
  }
  worker.addEventListener('message', receive);
  worker.addEventListener('error', () => stopWorker('格式插件执行失败'));
  return worker;
}

function getWorker() {
  if (worker) return worker;
  loading ??= load().finally(() => {
    loading = null;
  });
  return loading;
}

export async function askWorker(extension, source, limit) {
  if (source.length > sourceLimit) throw new Error('文档过大，请使用源码编辑');
  const running = await getWorker();
  // Stopped while this request waited for it.
  if (running !== worker) throw aborted('格式插件已变化');
  clearTimeout(idleTimer);
  lastId += 1;
  const id = lastId;
  const reply = new Promise((resolve, reject) => {
    const timer = setTimeout(() => stopWorker('格式插件运行超时'), requestLimit);
    pending.set(id, { resolve, reject, timer });
  });
  running.postMessage({ id, extension, source, limit });
  return reply;
}
