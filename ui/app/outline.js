// The outline of a Markdown record read from its text: headings outside
// fences and highlight blocks, within the read limits.
import { format } from './documents.js';
import { closesFence, endsHighlight, fenceMarker, headingOf, highlightTone, readLines } from './line-rules.js';

// Entries {id, level, label, line}; labels keep their inline markers.
export function outlineFromSource(doc) {
  if (format(doc) !== 'Markdown') return [];
  const { lines } = readLines(doc.source, { whole: true });
  const entries = [];
  let fence = null;
  let highlight = false;
  lines.forEach((line, index) => {
    if (highlight) {
      highlight = !endsHighlight(line);
      return;
    }
    if (fence) {
      if (closesFence(fence, line)) fence = null;
      return;
    }
    const marker = fenceMarker(line);
    if (marker) {
      fence = marker;
      return;
    }
    if (highlightTone(line)) {
      highlight = true;
      return;
    }
    const heading = headingOf(line);
    if (heading) entries.push({ id: `heading-${index}`, level: heading.level, label: heading.title, line: index });
  });
  return entries;
}
