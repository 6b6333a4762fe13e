// The highlight block as a Lezer Markdown extension: an opening
// "::: highlight" line, lines that are inline content only, and a closing
// ":::" line (or the end of the document).
import { highlightMarker } from './classify.js';

export const closingMarker = /^:::[ \t]*$/;

function isOpening(line) {
  return highlightMarker(line.text) !== null;
}

// A marker outside every container ends a paragraph, a lazily continued
// one in a list or quote too; the block itself then starts at the top level.
function endLeaf(cx, line) {
  return line.basePos === 0 && isOpening(line);
}

// Only at the top level: inside a list or quote the marker is plain text.
function parse(cx, line) {
  if (cx.depth !== 1 || !isOpening(line)) return false;
  const start = cx.lineStart;
  const children = [cx.elt('HighlightMark', start + line.pos, start + line.text.length)];
  while (cx.nextLine()) {
    const from = cx.lineStart;
    if (closingMarker.test(line.text)) {
      children.push(cx.elt('HighlightMark', from, from + line.text.length));
      cx.nextLine();
      break;
    }
    children.push(...cx.parser.parseInline(line.text, from));
  }
  cx.addElement(cx.elt('HighlightBlock', start, cx.prevLineEnd(), children));
  return true;
}

export const highlightBlock = {
  defineNodes: [{ name: 'HighlightBlock', block: true }, 'HighlightMark'],
  parseBlock: [{ name: 'HighlightBlock', before: 'FencedCode', parse, endLeaf }],
};
