// Which format a file name has, decided by its extension and the formatter's
// state.
import { formatSlot } from './slots.js';

const markdownName = /\.(md|markdown)$/i;

export const plainFormat = '纯文本';

// The lower-cased text after the last dot, or undefined without a dot.
export function extension(name) {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? undefined : name.slice(dot + 1).toLowerCase();
}

export function supported(name) {
  return Boolean(formatSlot?.descriptor.extensions?.includes(extension(name)));
}

export function resolveFormat(name) {
  if (markdownName.test(name)) return 'Markdown';
  if (!formatSlot?.installed || !formatSlot.enabled || !supported(name)) return plainFormat;
  const known = extension(name);
  if (known === 'yml') return 'YAML';
  if (known === 'ndjson') return 'JSONL';
  return known.toUpperCase();
}
