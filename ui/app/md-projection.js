// The light Markdown projection of the preview: each line is classified on
// its own, without paragraph joining or nesting, within the read limits.
import { el, icon } from './dom.js';
import {
  closesFence, endsHighlight, fenceMarker, headingOf, highlightTone, isRule, listItemOf, quoteOf,
  readLines, tableAt,
} from './line-rules.js';
import { view } from './view.js';

const limitNote = '预览已达到原型上限，完整内容请在源码查看。';
const maxGridCells = 400;
const inlineMark = /\*\*([^*]+)\*\*|`([^`]+)`/g;
const mediaLine = /^!?\[([^\]]*)\]\(<([^>]*)>\)$/;

// Renders the record's Markdown into `paper`; returns its heading entries.
export function mdProjection(doc, paper) {
  const { lines, available } = readLines(doc.source, { whole: false });
  const headings = [];
  let list = null;
  let fence = null;
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index];
    if (fence) {
      if (closesFence(fence.marker, line)) fence = null;
      else fence.code.append(`${line}\n`);
      continue;
    }
    const grid = line.includes('|') ? projectedTable(doc, lines, index) : null;
    if (grid) {
      paper.append(grid.element);
      index = grid.next - 1;
      list = null;
      continue;
    }
    const tone = highlightTone(line);
    if (tone) {
      index = highlightBlock(paper, lines, index, tone);
      list = null;
      continue;
    }
    const marker = fenceMarker(line);
    const item = listItemOf(line);
    if (!item) list = null;
    if (marker) {
      fence = { marker, code: el('code') };
      const pre = el('pre');
      pre.append(fence.code);
      paper.append(pre);
    } else if (item) {
      list = listEntry(paper, list, item);
    } else {
      const block = lineBlock(doc, line, index, headings);
      if (block) paper.append(block);
    }
  }
  if (lines.length < available) paper.append(el('p', 'empty', limitNote));
  return headings;
}

// The element of a line that is no fence, table, highlight block or list
// item; null for a blank line. A heading is also added to `headings`.
function lineBlock(doc, line, index, headings) {
  const heading = headingOf(line);
  if (heading) {
    const node = el(`h${heading.level}`, index === doc.outlineLine ? 'outline-target' : '');
    node.id = `heading-${index}`;
    inlineText(node, heading.title);
    headings.push({ id: node.id, level: heading.level, label: node.textContent, line: index });
    return node;
  }
  if (isRule(line)) return el('hr');
  const media = mediaElement(doc, line);
  if (media) return media;
  const quote = quoteOf(line);
  if (quote) return inlineText(el('blockquote', quote.note ? 'note-block' : ''), quote.title);
  return line.trim() === '' ? null : inlineText(el('p'), line);
}

// Adds the item to the current list, or to a new one when there is none or
// it is of the other kind; returns the list.
function listEntry(paper, list, { ordered, text }) {
  const tag = ordered ? 'OL' : 'UL';
  let current = list;
  if (current?.tagName !== tag) {
    current = el(tag.toLowerCase());
    paper.append(current);
  }
  current.append(inlineText(el('li'), text));
  return current;
}

// Appends the highlight block opened at `index`; returns the index of its
// closing line, or of the last line when it has none.
function highlightBlock(paper, lines, index, tone) {
  const aside = el('aside', `md-highlight highlight-${tone}`);
  const mark = el('span', 'highlight-mark');
  mark.append(icon('highlight'));
  const content = el('div', 'highlight-content');
  aside.append(mark, content);
  paper.append(aside);
  let at = index + 1;
  for (; at < lines.length && !endsHighlight(lines[at]); at += 1) {
    content.append(inlineText(el('p'), lines[at]));
  }
  return Math.min(at, lines.length - 1);
}

// An image or audio player for a line that is exactly a link to a loaded
// attachment of the record.
function mediaElement(doc, line) {
  const match = mediaLine.exec(line);
  const entry = match && doc.media.get(match[2]);
  if (!entry?.url) return null;
  const [, label] = match;
  if (entry.kind === 'image') {
    const image = el('img');
    image.alt = label;
    image.src = entry.url;
    return image;
  }
  const audio = el('audio');
  audio.controls = true;
  audio.preload = 'none';
  audio.setAttribute('aria-label', label);
  audio.src = entry.url;
  return audio;
}

// The grid of a table starting at `index` and the index after it, or null.
// A cell change is written back only while the source editor shows the
// record and the table's text still stands where the preview read it.
function projectedTable(doc, lines, index) {
  const found = tableAt(lines, index);
  if (!found || found.table.rows.length * found.table.alignment.length > maxGridCells) return null;
  const { table, end: next } = found;
  const text = lines.slice(index, next).join('\n');
  const offset = index === 0 ? 0 : lines.slice(0, index).join('\n').length + 1;
  const element = window.VessaWriting.createGrid(table, (change) => {
    const editor = view.sourceView;
    if (editor?.doc !== doc || doc.source.slice(offset, offset + text.length) !== text) return;
    const replacement = window.VessaWriting.changeTable(table, change);
    if (replacement !== null) editor.view.replace(offset, offset + text.length, replacement);
  });
  return { element, next };
}

// Appends `text` with **bold** and `code` runs; nothing else is markup.
// Returns `target`.
function inlineText(target, text) {
  let end = 0;
  for (const match of text.matchAll(inlineMark)) {
    if (match.index > end) target.append(text.slice(end, match.index));
    target.append(match[1] !== undefined ? el('strong', '', match[1]) : el('code', '', match[2]));
    end = match.index + match[0].length;
  }
  if (end < text.length) target.append(text.slice(end));
  return target;
}
