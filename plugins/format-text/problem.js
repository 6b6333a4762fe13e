// A problem at a place in the source, reported as line and column (both from 1).
export class Problem extends Error {
  constructor(source, offset, message) {
    let line = 1;
    let lineStart = 0;
    for (let at = source.indexOf('\n'); at >= 0 && at < offset; at = source.indexOf('\n', at + 1)) {
      line += 1;
      lineStart = at + 1;
    }
    super(`第 ${line} 行，第 ${offset - lineStart + 1} 列：${message}`);
  }
}

// Preview tokens end where the shown text ends.
export function pushToken(tokens, source, start, end, role, visible) {
  if (start >= visible || end <= start) return;
  const stop = Math.min(end, visible);
  tokens.push({ index: start, value: source.slice(start, stop), role });
}
