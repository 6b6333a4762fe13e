// The two request entry points. Plain text is answered here, without a worker.
import { extension, plainFormat, resolveFormat } from './formats.js';
import { askWorker } from './worker.js';

export async function projectText(name, source, limit) {
  if (resolveFormat(name) === plainFormat) return { text: limit !== 0 ? source.slice(0, limit) : source, tokens: [] };
  return askWorker(extension(name), source, limit);
}

export async function formatText(name, source) {
  if (resolveFormat(name) === plainFormat) return source;
  const reply = await askWorker(extension(name), source, 0);
  if (reply.error) throw new Error(reply.error);
  return reply.text;
}
