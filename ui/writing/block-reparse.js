// Reparses only the top-level blocks around an edit and takes every other
// block from the previous tree. Lezer Markdown's own incremental parse gives
// the same blocks, but on each keystroke it walks and rebalances all the
// top-level blocks of the document, a cost that grows with its length.
//
// Block parsing only looks forward, so the line where a top-level block
// starts is a fresh start: the text from there on parses the same whatever
// came before. The reparse starts at the line of the block before the one
// the edit begins in: the blocks before it ended on that block's first line,
// which the edit left alone. It ends once it has started a block exactly
// where the old tree has one after the edit, with the same extent: from
// there on the old blocks hold. When it does not meet that block, or the
// fragments do not show one plain change, the inner parser does its own
// incremental parse.
import { NodeProp, NodeType, Parser, Tree } from '@lezer/common';

// An edit that reaches the end of the text leaves no tree after it to prove
// that the old tree was complete; the rest is reparsed only while it is this
// short, so a parse that is really a continuation stays with the inner one.
const tailLimit = 4096;

export class BlockReparser extends Parser {
  constructor(inner) {
    super();
    this.inner = inner;
  }

  createParse(input, fragments, ranges) {
    return new BlockReparse(this.inner, input, fragments, ranges);
  }
}

class BlockReparse {
  constructor(inner, input, fragments, ranges) {
    Object.assign(this, { inner, input, fragments, ranges });
    this.stoppedAt = null;
    this.parse = null;
  }

  get parsedPos() {
    return this.parse ? this.parse.parsedPos : this.ranges[0].from;
  }

  stopAt(pos) {
    this.stoppedAt = pos;
    this.parse?.stopAt(pos);
  }

  advance() {
    if (!this.parse) {
      const tree = reparseBlocks(this.inner, this.input, this.fragments, this.ranges, this.stoppedAt);
      if (tree) return tree;
      this.parse = this.inner.createParse(this.input, this.fragments, this.ranges);
      if (this.stoppedAt !== null) this.parse.stopAt(this.stoppedAt);
    }
    return this.parse.advance();
  }
}

// The one change the fragments leave between them: the old tree, where the
// change starts, where it ends in the old and the new text, and how far the
// old tree reaches in the new text. The editor parses long texts only so far
// past the view, so the old tree may end before the text does; fragments of
// older, longer trees may follow, kept for a later parse.
function singleChange(input, fragments, ranges) {
  if (ranges.length !== 1 || ranges[0].from !== 0 || ranges[0].to !== input.length) return null;
  const [before, after] = fragments;
  if (!before || before.from !== 0 || before.offset !== 0 || before.openStart || !before.tree.type.isTop) return null;
  const { tree } = before;
  if (fragments.length === 1) {
    if (input.length - before.to > tailLimit) return null;
    return { tree, from: before.to, toA: null, toB: input.length, reach: input.length };
  }
  if (after.tree !== tree || after.to + after.offset !== tree.length) return null;
  return { tree, from: before.to, toA: after.from + after.offset, toB: after.from, reach: after.to };
}

function reparseBlocks(inner, input, fragments, ranges, stoppedAt) {
  const change = singleChange(input, fragments, ranges);
  if (!change) return null;
  const { tree, from, toA, toB, reach } = change;
  // A tree that ends early only answers a parse asked to stop within it.
  const partial = reach < input.length;
  if (partial && (stoppedAt === null || stoppedAt > reach)) return null;
  const shift = toA === null ? 0 : toB - toA;

  const start = tree.cursor();
  const regionFrom = start.childBefore(from) && start.prevSibling() ? lineStart(input, start.from) : 0;

  // The old block the reparse must meet again: the one after the block the
  // change ends in. Its own lines decide where it starts and ends, so the
  // reparse need not look past it. Without it the reparse runs to the end.
  const end = tree.cursor();
  const expected = toA !== null && end.childAfter(toA) && end.nextSibling()
    ? { type: end.type, from: end.from + shift, to: end.to + shift }
    : null;
  if (partial && !expected) return null;

  const region = topBlocks(inner.parse(input, [], [{ from: regionFrom, to: expected ? expected.to : input.length }]), regionFrom);
  const resumeAt = expected ? expected.from : input.length;
  const kept = region.filter((block) => block.from < resumeAt);
  if (!meets(region.slice(kept.length), expected)) return null;

  const children = [];
  const positions = [];
  piecesBefore(tree, 0, regionFrom, children, positions);
  for (const block of kept) {
    children.push(block.tree);
    positions.push(block.from);
  }
  if (expected) piecesFrom(tree, 0, resumeAt - shift, shift, children, positions);
  return balanced(tree.type, children, positions, reach);
}

// The reparse ended on the expected block, exactly, or ran to the end.
function meets(rest, expected) {
  if (!expected) return rest.length === 0;
  const [block] = rest;
  return rest.length === 1 && block.type === expected.type && block.from === expected.from && block.to === expected.to;
}

// A block may start after its line's indentation; the parse must see it.
function lineStart(input, pos) {
  for (let end = pos; end > 0;) {
    const from = Math.max(0, end - 256);
    const at = input.read(from, end).lastIndexOf('\n');
    if (at >= 0) return from + at + 1;
    end = from;
  }
  return 0;
}

// The named blocks at the top of a document tree, looking through the
// anonymous nodes that balance it, with absolute positions.
function topBlocks(tree, offset, blocks = []) {
  tree.children.forEach((child, i) => {
    const from = offset + tree.positions[i];
    if (child instanceof Tree && child.type.isAnonymous) topBlocks(child, from, blocks);
    else blocks.push({ tree: child, type: child.type, from, to: from + child.length });
  });
  return blocks;
}

// Whole subtrees that end by `to`, entering only the anonymous node that
// straddles it. `to` is a block start, so no named block straddles it.
function piecesBefore(tree, offset, to, children, positions) {
  tree.children.forEach((child, i) => {
    const from = offset + tree.positions[i];
    if (from + child.length <= to) {
      children.push(child);
      positions.push(from);
    } else if (from < to && child instanceof Tree && child.type.isAnonymous) {
      piecesBefore(child, from, to, children, positions);
    }
  });
}

// Whole subtrees that start at `at` or later, moved by `shift`.
function piecesFrom(tree, offset, at, shift, children, positions) {
  tree.children.forEach((child, i) => {
    const from = offset + tree.positions[i];
    if (from >= at) {
      children.push(child);
      positions.push(from + shift);
    } else if (from + child.length > at && child instanceof Tree && child.type.isAnonymous) {
      piecesFrom(child, from, at, shift, children, positions);
    }
  });
}

// The document node over its blocks, balanced the way the Markdown parser
// balances it, its grouping nodes carrying the top level's context hash so
// that a later incremental parse can reuse them.
function balanced(type, children, positions, length) {
  const hash = children.find((child) => child instanceof Tree)?.prop(NodeProp.contextHash);
  const props = hash === undefined ? undefined : [[NodeProp.contextHash, hash]];
  return new Tree(type, children, positions, length).balance({
    makeTree: (parts, offsets, size) => new Tree(NodeType.none, parts, offsets, size, props),
  });
}
