// The program's own line syntax, which CommonMark does not know: headings
// with "＃" or "#" glued to Han text, quotes with full-width or CJK marks,
// note quotes, and "#" and ">" lines inside highlight blocks (which the
// tree holds as inline content only).
import { headingParts, quoteParts } from './classify.js';

const headingStarts = ['#', '＃'];
const quoteStarts = ['>', '＞', '〉', '》'];

// A line the tree already made a heading keeps the tree's result.
function styleHeading(builder, line, classes) {
  const parts = headingParts(line.text);
  if (!parts || classes?.level) return;
  builder.lineClasses(line.from).addHeading(parts.level);
  if (parts.title) builder.conceal(line.from, line.from + parts.markLength);
}

// The tree has already hidden the "> " of a quote it parsed itself.
function styleQuote(builder, line, classes) {
  const parts = quoteParts(line.text);
  if (!parts || (!parts.note && classes?.has('wm-quote'))) return;
  const lineClasses = builder.lineClasses(line.from);
  lineClasses.add('wm-quote');
  if (parts.note) lineClasses.add('wm-highlight');
  const from = line.from + (parts.note && line.text.startsWith('> ') ? 2 : 0);
  const to = line.from + parts.markLength;
  if (to > from) builder.conceal(from, to);
}

function styleLine(builder, line) {
  const first = line.text[0];
  const isHeading = headingStarts.includes(first);
  if (!isHeading && !quoteStarts.includes(first)) return;
  const classes = builder.classesAt(line.from);
  if (classes?.has('wm-code')) return;
  if (isHeading) styleHeading(builder, line, classes);
  else styleQuote(builder, line, classes);
}

// Each line once, even where two visible ranges touch the same line.
export function linePass(builder, ranges) {
  let next = 0;
  for (const { from, to } of ranges) {
    for (let pos = Math.max(from, next); pos <= to; pos = next) {
      const line = builder.doc.lineAt(pos);
      styleLine(builder, line);
      next = line.to + 1;
    }
  }
}
