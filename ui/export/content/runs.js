// Inline runs: strong, code, emphasis and links, nothing nested. What the
// pattern does not take (underscores, strikethrough, escapes, HTML) stays
// as written.
const inline = /(\*\*([^*]+)\*\*|`([^`]+)`|\*([^*]+)\*|\[([^\]]+)\]\(([^)]+)\))/g;

export function runs(text) {
  const found = [];
  let last = 0;
  for (const match of text.matchAll(inline)) {
    if (match.index > last) found.push({ text: text.slice(last, match.index) });
    const [whole, , bold, code, italic, label, target] = match;
    if (bold !== undefined) found.push({ text: bold, bold: true });
    else if (code !== undefined) found.push({ text: code, code: true });
    else if (italic !== undefined) found.push({ text: italic, italic: true });
    else found.push({ text: `${label} (${target})` });
    last = match.index + whole.length;
  }
  if (last < text.length) found.push({ text: text.slice(last) });
  return found;
}
