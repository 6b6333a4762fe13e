// The reader: a document's text to a flat list of blocks, line by line.
// Headings, quotes, highlight blocks and tables are read by the same rules
// as the preview and the outline, so the export shows what they show.
import {
  closesFence, endsHighlight, fenceMarker, highlightTone, quoteOf, tableAt,
} from '../../app/line-rules.js';
import { runs } from './runs.js';

const listItem = /^(\s*)([-+*]|\d+[.)])\s+(.+)$/;
const linkLine = /^(!?)\[([^\]]*)\]\((?:<([^>]+)>|([^)\s]+))\)\s*$/;
const rule = /^ {0,3}(?:(?:-\s*){3,}|(?:\*\s*){3,}|(?:_\s*){3,})$/;
const closingHashes = /\s+#+$/;
const escapedPipe = /\\\|/g;
const maxDepth = 3;

const dropIndent = (line) => line.replace(/^ {0,3}/, '');

function listDepth(indent) {
  return Math.min(maxDepth, Math.floor(indent.replace(/\t/g, '    ').length / 2));
}

// The table starting at `index`, as rows and the index after it, or null.
function tableBlock(lines, index) {
  const found = tableAt(lines, index);
  if (!found) return null;
  const rows = found.table.rows.map((row) => row.map((cell) => cell.replace(escapedPipe, '|')));
  return { rows, end: found.end };
}

function linkBlock(match, media) {
  const [, bang, text, bracketed, bare] = match;
  const target = bracketed ?? bare;
  const caption = text || target;
  const entry = media?.get(target);
  const kind = bang ? 'image' : 'audio';
  if (entry?.file && entry.kind === kind) return { kind, file: entry.file, caption, name: entry.name };
  return { kind: 'paragraph', runs: [{ text: `[${caption}] (${target})` }] };
}

export function parse({ source, type, media }) {
  const lines = source.replace(/\r\n?/g, '\n').split('\n');
  if (type !== 'Markdown') return [{ kind: 'code', lines }];

  const blocks = [];
  let paragraph = [];
  let fence = null;
  const flush = () => {
    if (paragraph.length) blocks.push({ kind: 'paragraph', runs: runs(paragraph.join(' ')) });
    paragraph = [];
  };

  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index];
    if (fence) {
      if (closesFence(fence.marker, line)) fence = null;
      else fence.lines.push(line);
      continue;
    }

    const tone = highlightTone(line);
    if (tone) {
      flush();
      const content = [];
      for (index += 1; index < lines.length && !endsHighlight(lines[index]); index += 1) content.push(lines[index]);
      blocks.push({ kind: 'highlight', tone, lines: content });
      continue;
    }

    const marker = fenceMarker(line);
    const table = marker ? null : tableBlock(lines, index);
    if (table) {
      flush();
      blocks.push({ kind: 'table', rows: table.rows });
      index = table.end - 1;
      continue;
    }

    // A heading without a title still ends the paragraph, so not headingOf.
    const heading = window.VessaWriting.headingParts(dropIndent(line));
    const item = listItem.exec(line);
    const quote = quoteOf(dropIndent(line));
    const link = linkLine.exec(line);
    const isRule = rule.test(line);
    if (marker || heading || isRule || item || quote || link || !line.trim()) flush();

    if (marker) {
      fence = { kind: 'code', lines: [], marker };
      blocks.push(fence);
    } else if (heading?.title) {
      blocks.push({ kind: 'heading', level: heading.level, runs: runs(heading.title.replace(closingHashes, '')) });
    } else if (isRule) {
      blocks.push({ kind: 'rule' });
    } else if (item) {
      const [, indent, bullet, text] = item;
      blocks.push({ kind: 'list', label: /^\d/.test(bullet) ? bullet : '•', depth: listDepth(indent), runs: runs(text) });
    } else if (quote) {
      blocks.push({ kind: 'quote', runs: runs(quote.title) });
    } else if (link) {
      blocks.push(linkBlock(link, media));
    } else if (line.trim()) {
      paragraph.push(line.trim());
    }
  }
  flush();
  return blocks;
}
