// The formatter worker: one reply per request, carrying the request's id.
import { csv, tsv } from './delimited.js';
import { json, jsonLines } from './json.js';
import { yaml } from './yaml.js';

const languages = { json, jsonl: jsonLines, ndjson: jsonLines, yaml, yml: yaml, csv, tsv };

// The first `limit` characters, without splitting a surrogate pair.
function prefix(source, limit) {
  if (source.length <= limit) return source;
  const code = source.charCodeAt(limit - 1);
  return source.slice(0, code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit);
}

function answer({ id, extension, source, limit }) {
  const language = Object.hasOwn(languages, extension) ? languages[extension] : null;
  const text = typeof source === 'string' ? source : '';
  const previewing = Number.isInteger(limit) && limit > 0;
  const shown = previewing ? prefix(text, limit) : text;
  const reply = { id, text: shown, tokens: [], error: null, truncated: shown.length < text.length };
  try {
    if (!language) throw new Error(`不支持的文件类型：${extension}`);
    if (typeof source !== 'string') throw new Error('请求中没有文本');
    if (previewing) Object.assign(reply, language.preview(text, shown.length));
    else reply.text = language.format(text);
  } catch (error) {
    reply.error = error instanceof RangeError ? '内容嵌套过深' : String(error?.message ?? error);
    reply.tokens = [];
  }
  return reply;
}

self.onmessage = (event) => self.postMessage(answer(event.data ?? {}));
