// The syntax tree's share of the live preview: line classes for blocks,
// marks for inline styles, and hidden or dimmed syntax marks. Each handler
// returns false to skip the node's children.
import { Decoration } from '@codemirror/view';
import { highlightMarker } from './classify.js';
import { bullet, media } from './widgets.js';

const inlineStyles = {
  Emphasis: Decoration.mark({ class: 'wm-italic' }),
  StrongEmphasis: Decoration.mark({ class: 'wm-strong' }),
  InlineCode: Decoration.mark({ class: 'wm-inline-code' }),
  Strikethrough: Decoration.mark({ class: 'wm-strike' }),
};
const link = Decoration.mark({ class: 'wm-link' });

// The destination form the program writes for attachments.
const attachment = /^!?\[([^\]]*)\]\(<([^>]+)>\)$/;
const bullets = ['-', '*', '+'];

// The node clipped to the visible range.
const start = (node, range) => Math.max(node.from, range.from);
const end = (node, range) => Math.min(node.to, range.to);

function addLineClass(builder, node, range, name) {
  builder.addLineClass(start(node, range), end(node, range), name);
}

function lineClass(name) {
  return (builder, node, range) => addLineClass(builder, node, range, name);
}

function heading(level) {
  return (builder, node, range) => builder.addHeading(start(node, range), end(node, range), level);
}

function inlineStyle(builder, node) {
  builder.mark(inlineStyles[node.name], node.from, node.to);
}

function highlightBlock(builder, node, range) {
  const tone = highlightMarker(builder.doc.lineAt(node.from).text) ?? 'amber';
  addLineClass(builder, node, range, `wm-callout highlight-${tone}`);
}

function highlightMark(builder, node, range) {
  const opening = highlightMarker(builder.doc.lineAt(node.from).text) !== null;
  addLineClass(builder, node, range, 'wm-callout-marker');
  addLineClass(builder, node, range, opening ? 'wm-callout-start' : 'wm-callout-end');
  builder.conceal(node.from, node.to);
  return false;
}

function horizontalRule(builder, node, range) {
  if (builder.active(node.from, node.to)) return;
  addLineClass(builder, node, range, 'wm-rule');
  builder.hide(node.from, node.to);
}

// An attachment shows as its picture or player; other links show only their
// text. Both appear raw under the cursor. A replacement may not cross a line
// break, so links spanning lines are left to their children.
function linkOrImage(builder, node) {
  const { from, to } = node;
  const text = builder.doc.sliceString(from, to);
  if (text.includes('\n')) return undefined;
  const found = attachment.exec(text);
  const entry = found && builder.media.get(found[2]);
  if (entry?.url) {
    if (!builder.active(from, to)) builder.mark(media(entry, found[1]), from, to);
    return false;
  }
  if (node.name === 'Image') return undefined;
  builder.mark(link, from, to);
  const close = text.indexOf('](', 1);
  if (text.startsWith('[') && close > 0 && !builder.active(from, to)) {
    builder.hide(from, from + 1);
    builder.hide(from + close, to);
  }
  return false;
}

// Ordered markers stay visible, dimmed; a bullet is drawn as a dot.
function listMark(builder, node) {
  const { from, to } = node;
  if (bullets.includes(builder.doc.sliceString(from, to)) && !builder.active(from, to)) builder.mark(bullet, from, to);
  else builder.dim(from, to);
  return false;
}

// Heading and quote marks take the one space after them along.
function syntaxMark(builder, node) {
  let { from, to } = node;
  if (from === to) return;
  const spaced = node.name === 'HeaderMark' || node.name === 'QuoteMark';
  if (spaced && builder.doc.sliceString(to, to + 1) === ' ') to += 1;
  builder.conceal(from, to);
}

const handlers = new Map(Object.entries({
  Table: () => false,
  HighlightBlock: highlightBlock,
  HighlightMark: highlightMark,
  ATXHeading1: heading(1),
  ATXHeading2: heading(2),
  ATXHeading3: heading(3),
  ATXHeading4: heading(4),
  ATXHeading5: heading(5),
  ATXHeading6: heading(6),
  SetextHeading1: heading(1),
  SetextHeading2: heading(2),
  Blockquote: lineClass('wm-quote'),
  FencedCode: lineClass('wm-code'),
  CodeBlock: lineClass('wm-code'),
  HorizontalRule: horizontalRule,
  Emphasis: inlineStyle,
  StrongEmphasis: inlineStyle,
  InlineCode: inlineStyle,
  Strikethrough: inlineStyle,
  Image: linkOrImage,
  Link: linkOrImage,
  ListMark: listMark,
  HeaderMark: syntaxMark,
  QuoteMark: syntaxMark,
  EmphasisMark: syntaxMark,
  CodeMark: syntaxMark,
  StrikethroughMark: syntaxMark,
}));

export function treePass(builder, tree, range) {
  tree.iterate({
    from: range.from,
    to: range.to,
    enter(node) {
      const handler = handlers.get(node.name);
      return handler ? handler(builder, node, range) : undefined;
    },
  });
}
