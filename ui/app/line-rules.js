// What one Markdown line is, for the preview, the outline and the export:
// they read the same lines the same way, so a heading inside a fence is a
// heading to none of them. Pure functions of text; the classifiers of the
// program's own syntax come from the writing surface.
import { markdownPreviewLimit, previewLineLimit } from './state.js';

const fenceLine = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const blank = /^[ \t]*$/;
const highlightEnd = /^:::[ \t]*$/;
const rule = /^\s*-{3,}\s*$/;
const listItem = /^\s*([-*+]|\d+\.)\s+(\S.*)$/;

// The run of three or more backticks or tildes that starts the line (after at
// most three spaces), or null.
export function fenceMarker(line) {
  return fenceLine.exec(line)?.[1] ?? null;
}

// A fence closes only on a run of its own character at least as long as the
// one that opened it, with nothing after it but blanks: "````" holds a line
// of "```", and "``` x" is code.
export function closesFence(opening, line) {
  const match = fenceLine.exec(line);
  return match !== null && match[1][0] === opening[0] && match[1].length >= opening.length && blank.test(match[2]);
}

export const endsHighlight = (line) => highlightEnd.test(line);
export const isRule = (line) => rule.test(line);
export const highlightTone = (line) => window.VessaWriting.highlightMarker(line);
export const quoteOf = (line) => window.VessaWriting.quoteParts(line);

// Level and title of a heading line with a title, or null.
export function headingOf(line) {
  const parts = window.VessaWriting.headingParts(line);
  return parts?.title ? parts : null;
}

// {ordered, text} for a list item, or null.
export function listItemOf(line) {
  const match = listItem.exec(line);
  return match ? { ordered: match[1].endsWith('.'), text: match[2] } : null;
}

// Whether the lines at `index` and after it open a pipe table.
function opensTable(lines, index) {
  return lines[index].includes('|') && index + 1 < lines.length
    && window.VessaWriting.tableParts([lines[index], lines[index + 1]]) !== null;
}

// The pipe table that opens at `index`, over every following line holding a
// pipe: its parts and the index after its last line, or null. A body row
// wider than the header makes it no table.
export function tableAt(lines, index) {
  if (!opensTable(lines, index)) return null;
  let end = index + 2;
  while (end < lines.length && lines[end].includes('|')) end += 1;
  const table = window.VessaWriting.tableParts(lines.slice(index, end));
  return table && { table, end };
}

// The lines of the text that are read: the first 64,000 characters, at most
// 1,600 lines. `whole` tells whether a line cut by the character limit counts.
export function readLines(source, { whole }) {
  const lines = source.slice(0, markdownPreviewLimit).split('\n');
  let count = Math.min(lines.length, previewLineLimit);
  if (!whole && source.length > markdownPreviewLimit && lines.length <= previewLineLimit) count -= 1;
  return { lines: lines.slice(0, count), available: lines.length };
}
