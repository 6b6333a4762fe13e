// The light Markdown projection of the preview: each line is classified on
// its own, without paragraph joining or nesting, within the read limits.
// Every block carries a key made of all it is drawn from, so a refresh after
// typing builds and lays out only the blocks whose key changed.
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

// paper → {doc, blocks}: the blocks it shows, each with its node.
const shown = new WeakMap();

// Brings `paper` up to the record's Markdown, reusing the blocks it already
// shows for the record; `emptyBlock` builds what an empty text shows.
// Returns the heading entries.
export function mdProjection(doc, paper, emptyBlock) {
  const blocks = readBlocks(doc);
  if (blocks.length === 0) blocks.push({ key: 'empty', build: emptyBlock });
  const before = shown.get(paper);
  if (before?.doc !== doc) paper.replaceChildren();
  const placed = placeBlocks(paper, before?.doc === doc ? before.blocks : [], blocks);
  shown.set(paper, { doc, blocks: placed });
  return markHeadings(doc, placed);
}

// Old blocks whose key a fresh block has, in the same order, keep their nodes
// and take their new line and offset; the rest are built afresh. Past a
// changed run the two lists meet again within a few blocks: an edit changes
// one run, and the text cut at the read limits changes the last blocks while
// everything between stays.
function placeBlocks(paper, old, fresh) {
  const placed = [];
  let from = 0;
  let to = 0;
  while (to < fresh.length) {
    if (from < old.length && old[from].key === fresh[to].key) {
      placed.push(moved(old[from], fresh[to]));
      from += 1;
      to += 1;
      continue;
    }
    const [nextFrom, nextTo] = meetAgain(old, from, fresh, to) ?? [old.length, fresh.length];
    for (const block of old.slice(from, nextFrom)) block.node.remove();
    placed.push(...fresh.slice(to, nextTo));
    from = nextFrom;
    to = nextTo;
  }
  for (const block of old.slice(from)) block.node.remove();
  // From the end, each new node goes before the block that follows it.
  let anchor = null;
  for (let index = placed.length - 1; index >= 0; index -= 1) {
    const block = placed[index];
    if (!block.node) paper.insertBefore((block.node = block.build(block)), anchor);
    anchor = block.node;
  }
  return placed;
}

// The nearest pair of positions past `from` and `to` where the old and fresh
// blocks have the same key again, looking at most `reach` blocks ahead in all.
const reach = 32;

function meetAgain(old, from, fresh, to) {
  for (let ahead = 1; ahead <= reach; ahead += 1) {
    for (let skipped = 0; skipped <= ahead; skipped += 1) {
      const oldAt = from + skipped;
      const freshAt = to + ahead - skipped;
      if (oldAt < old.length && freshAt < fresh.length && old[oldAt].key === fresh[freshAt].key) return [oldAt, freshAt];
    }
  }
  return null;
}

const moved = (block, { line, offset }) => Object.assign(block, { line, offset });

// A heading's id and mark follow its line, which moves without its key.
function markHeadings(doc, blocks) {
  const headings = [];
  for (const { node, line, level } of blocks) {
    if (!level) continue;
    const id = `heading-${line}`;
    const className = line === doc.outlineLine ? 'outline-target' : '';
    if (node.id !== id) node.id = id;
    if (node.className !== className) node.className = className;
    headings.push({ id, level, label: node.textContent, line });
  }
  return headings;
}

// The record's blocks in order: {key, build, line, offset}, headings with
// their level.
function readBlocks(doc) {
  const { lines, available } = readLines(doc.source, { whole: false });
  const blocks = [];
  let offset = 0;
  for (let line = 0; line < lines.length;) {
    const { block, next } = blockAt(doc, lines, line);
    if (block) blocks.push(Object.assign(block, { line, offset }));
    for (; line < next; line += 1) offset += lines[line].length + 1;
  }
  if (lines.length < available) blocks.push({ key: 'limit', build: () => el('p', 'empty', limitNote) });
  return blocks;
}

// The block that starts at `index` (null for a blank line) and the index
// after its last line.
function blockAt(doc, lines, index) {
  const line = lines[index];
  const grid = tableBlock(doc, lines, index);
  if (grid) return grid;
  const tone = highlightTone(line);
  if (tone) return highlightBlock(lines, index, tone);
  const marker = fenceMarker(line);
  if (marker) return fenceBlock(lines, index, marker);
  const item = listItemOf(line);
  if (item) return listBlock(doc, lines, index, item.ordered);
  return { block: lineBlock(doc, line), next: index + 1 };
}

// A fence runs to its closing line, or to the end when it has none.
function fenceBlock(lines, index, marker) {
  let close = index + 1;
  while (close < lines.length && !closesFence(marker, lines[close])) close += 1;
  const code = lines.slice(index + 1, close).map((line) => `${line}\n`).join('');
  const build = () => {
    const pre = el('pre');
    pre.append(el('code', '', code));
    return pre;
  };
  return { block: { key: `pre\n${code}`, build }, next: Math.min(close + 1, lines.length) };
}

// Consecutive items of one kind make one list; a table ends it.
function listBlock(doc, lines, index, ordered) {
  const tag = ordered ? 'ol' : 'ul';
  const items = [];
  let next = index;
  for (; next < lines.length; next += 1) {
    const item = listItemOf(lines[next]);
    if (item?.ordered !== ordered || (next > index && gridAt(lines, next))) break;
    items.push(item.text);
  }
  const build = () => {
    const list = el(tag);
    for (const text of items) list.append(inlineText(el('li'), text));
    return list;
  };
  return { block: { key: `${tag}\n${items.join('\n')}`, build }, next };
}

// A highlight block takes its closing line, or runs to the end.
function highlightBlock(lines, index, tone) {
  let close = index + 1;
  while (close < lines.length && !endsHighlight(lines[close])) close += 1;
  const content = lines.slice(index + 1, close);
  const build = () => {
    const aside = el('aside', `md-highlight highlight-${tone}`);
    const mark = el('span', 'highlight-mark');
    mark.append(icon('highlight'));
    const body = el('div', 'highlight-content');
    for (const line of content) body.append(inlineText(el('p'), line));
    aside.append(mark, body);
    return aside;
  };
  return { block: { key: `aside ${tone}\n${content.join('\n')}`, build }, next: Math.min(close + 1, lines.length) };
}

// The block of a line that is no fence, table, highlight block or list item;
// null for a blank line.
function lineBlock(doc, line) {
  const heading = headingOf(line);
  if (heading) {
    const build = () => inlineText(el(`h${heading.level}`), heading.title);
    return { key: `h\n${line}`, build, level: heading.level };
  }
  if (isRule(line)) return { key: 'hr', build: () => el('hr') };
  const media = mediaBlock(doc, line);
  if (media) return media;
  const quote = quoteOf(line);
  if (quote) return { key: `quote\n${line}`, build: () => inlineText(el('blockquote', quote.note ? 'note-block' : ''), quote.title) };
  return line.trim() === '' ? null : { key: `p\n${line}`, build: () => inlineText(el('p'), line) };
}

// An image or audio player for a line that is exactly a link to a loaded
// attachment of the record.
function mediaBlock(doc, line) {
  const match = mediaLine.exec(line);
  const entry = match && doc.media.get(match[2]);
  if (!entry?.url) return null;
  const [, label] = match;
  const { kind, url } = entry;
  const build = () => {
    if (kind === 'image') {
      const image = el('img');
      image.alt = label;
      image.src = url;
      return image;
    }
    const audio = el('audio');
    audio.controls = true;
    audio.preload = 'none';
    audio.setAttribute('aria-label', label);
    audio.src = url;
    return audio;
  };
  return { key: `${kind}\n${url}\n${line}`, build };
}

// The grid of a table starting at `index`, or null. A cell change is written
// back only while the source editor shows the record and the table's text
// still stands at the block's current offset.
function tableBlock(doc, lines, index) {
  const found = gridAt(lines, index);
  if (!found) return null;
  const { table, end: next } = found;
  const text = lines.slice(index, next).join('\n');
  const build = (block) => window.VessaWriting.createGrid(table, (change) => {
    const editor = view.sourceView;
    const { offset } = block;
    if (editor?.doc !== doc || doc.source.slice(offset, offset + text.length) !== text) return;
    const replacement = window.VessaWriting.changeTable(table, change);
    if (replacement !== null) editor.view.replace(offset, offset + text.length, replacement);
  });
  return { block: { key: `grid\n${text}`, build }, next };
}

// The table opening at `index` when it is small enough to show as a grid.
function gridAt(lines, index) {
  const found = lines[index].includes('|') ? tableAt(lines, index) : null;
  return found && found.table.rows.length * found.table.alignment.length <= maxGridCells ? found : null;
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
