// CSV and TSV: quoted fields as in RFC 4180, written back with quotes only
// around fields that need them.
import { Problem, pushToken } from './problem.js';

const numberPattern = /^[-+]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][-+]?[0-9]+)?$/;

// Records of fields { start, end, value, quoted }; `problem` is the first
// syntax fault as { at, message }. Parsing goes on past a fault.
function parse(source, delimiter) {
  const records = [];
  let problem = null;
  const fault = (at, message) => { problem ??= { at, message }; };
  const isBreak = (char) => char === '\n' || char === '\r';
  let record = [];
  let at = source.charCodeAt(0) === 0xfeff ? 1 : 0;
  while (at < source.length) {
    const start = at;
    let value;
    const quoted = source[at] === '"';
    if (quoted) {
      const pieces = [];
      let from = at + 1;
      for (;;) {
        const quote = source.indexOf('"', from);
        if (quote < 0) {
          fault(start, '引号没有闭合');
          pieces.push(source.slice(from));
          at = source.length;
          break;
        }
        pieces.push(source.slice(from, quote));
        if (source[quote + 1] === '"') {
          pieces.push('"');
          from = quote + 2;
          continue;
        }
        at = quote + 1;
        break;
      }
      value = pieces.join('');
      if (at < source.length && source[at] !== delimiter && !isBreak(source[at])) {
        fault(at, '右引号后有多余的字符');
        while (at < source.length && source[at] !== delimiter && !isBreak(source[at])) value += source[at++];
      }
    } else {
      while (at < source.length && source[at] !== delimiter && !isBreak(source[at])) at += 1;
      value = source.slice(start, at);
      const quote = value.indexOf('"');
      if (quote >= 0) fault(start + quote, '未加引号的字段中有引号');
    }
    record.push({ start, end: at, value, quoted });
    if (source[at] === delimiter) {
      at += 1;
      if (at === source.length) record.push({ start: at, end: at, value: '', quoted: false });
      continue;
    }
    at += source[at] === '\r' && source[at + 1] === '\n' ? 2 : 1;
    records.push(record);
    record = [];
  }
  if (record.length > 0) records.push(record);
  return { records, problem };
}

const isBlank = (record) => record.length === 1 && record[0].value === '' && !record[0].quoted;

// A record whose field count differs from the first record's.
function raggedRecord(records) {
  const filled = records.filter((record) => !isBlank(record));
  const width = filled[0]?.length;
  const odd = filled.find((record) => record.length !== width);
  return odd && { at: odd[0].start, message: `有 ${odd.length} 个字段，首行有 ${width} 个` };
}

function delimited(delimiter) {
  const needsQuotes = (value) => value.includes(delimiter) || /["\r\n]/.test(value);
  const write = (value) => (needsQuotes(value) ? `"${value.replaceAll('"', '""')}"` : value);
  return {
    format(source) {
      const { records, problem } = parse(source, delimiter);
      if (problem) throw new Problem(source, problem.at, problem.message);
      return records.map((record) => `${record.map((field) => write(field.value)).join(delimiter)}\n`).join('');
    },
    preview(source, visible) {
      const { records, problem } = parse(source, delimiter);
      const tokens = [];
      records.forEach((record, row) => {
        for (const field of record) {
          if (field.start >= visible) return;
          let role = null;
          if (row === 0) role = 'code-key';
          else if (field.quoted) role = 'code-string';
          else if (numberPattern.test(field.value)) role = 'code-number';
          if (role) pushToken(tokens, source, field.start, field.end, role, visible);
          if (source[field.end] === delimiter) pushToken(tokens, source, field.end, field.end + 1, 'code-delimiter', visible);
        }
      });
      const first = problem ?? raggedRecord(records);
      return { tokens, error: first ? new Problem(source, first.at, first.message).message : null };
    },
  };
}

export const csv = delimited(',');
export const tsv = delimited('\t');
