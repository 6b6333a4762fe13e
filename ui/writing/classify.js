// Line classifiers for the program's own Markdown syntax: highlight-block
// markers, headings with full-width marks or without a space before Han
// text, and quotes with full-width or CJK marks. The preview, the outline
// and the exporters share them with the editor.

const openingMarker = /^ {0,3}:::[ \t]+highlight(?:[ \t]+(amber|mint|sky|rose))?[ \t]*$/;
const heading = /^([#＃]{1,6})(?![#＃])([ \t\u3000]*)(.*)$/;
const quote = /^[>＞〉》][ \t\u3000]*(.*)$/;
const noteLabel = '[!NOTE]';

// The colour of an opening "::: highlight" line, or null for any other line.
export function highlightMarker(line) {
  const match = openingMarker.exec(line);
  return match ? (match[1] ?? 'amber') : null;
}

export function headingParts(line) {
  const match = heading.exec(line);
  if (!match) return null;
  const [, marks, blanks, title] = match;
  // "#tag" stays text; "#标题" and "＃Title" are headings.
  const glued = blanks === '' && title !== '' && !marks.includes('＃') && !/^\p{Script=Han}/u.test(title);
  if (glued) return null;
  return { level: marks.length, title, markLength: marks.length + blanks.length };
}

export function quoteParts(line) {
  const match = quote.exec(line);
  if (!match) return null;
  const rest = match[1];
  const note = rest.startsWith(noteLabel);
  const title = note ? rest.slice(noteLabel.length).trimStart() : rest;
  return { title, note, markLength: line.length - title.length };
}
