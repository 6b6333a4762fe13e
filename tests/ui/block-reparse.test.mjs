// After an edit, the writing language reparses only the blocks around it.
// Its tree must hold exactly the nodes of a fresh parse of the new text,
// whatever the edit does to the blocks after it; checked over long runs of
// random edits made of the characters that change Markdown's block structure.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Parser, TreeFragment } from '@lezer/common';
import { BlockReparser } from '../../ui/writing/block-reparse.js';
import { markdownLanguage } from '../../ui/writing/markdown.js';

const markdown = markdownLanguage.parser.inner;

// The inner parser, counting the parses of a region and the fallbacks to its
// own incremental parse.
class CountingParser extends Parser {
  regions = 0;
  fallbacks = 0;
  createParse(input, fragments, ranges) {
    if (fragments.length) this.fallbacks += 1;
    else if (ranges[0].from > 0 || ranges.at(-1).to < input.length) this.regions += 1;
    return markdown.createParse(input, fragments, ranges);
  }
}

function nodes(tree) {
  const found = [];
  tree.iterate({ enter: (node) => { found.push(`${node.name}[${node.from},${node.to}]`); } });
  return found.join(' ');
}

function random(seed) {
  let state = seed;
  return (limit) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * limit);
  };
}

const blocks = [
  '# 标题一', '## Heading *two*', 'Setext title\n===', 'Another\n---', '段落文字，**加粗**和 `code`，还有 [链接](https://example.org)。',
  'A paragraph\nthat goes on\nover three lines.', '- item one\n- item two\n  - nested\n- [x] task', '1. first\n2. second\n\n3. after a gap',
  '> quoted\n> > deeper\ncontinued lazily', '```js\nconst a = 1;\n\nconst b = 2;\n```', '    indented code\n\n    more code',
  '~~~\nunclosed tilde fence', '<div>\nhtml block\n</div>', '| a | b |\n| - | :-: |\n| 1 | 2 |', '::: highlight mint\n高亮内容\n:::',
  '::: highlight\nopen block', '[ref]: https://example.org "title"', '***', '- a\n\n  continued item paragraph', 'Term  \nhard break',
];

// Inserted text that opens, closes, joins or splits blocks.
const inserts = [
  'x', '雾', ' ', '\n', '\n\n', '```', '~~~', '- ', '> ', '1. ', '===', '\n---\n', '    ', ':::', '::: highlight\n', '|', '| - |',
  '<div>', '</div>', '# ', '*', '`', '[x]', '\n\n```\n', '[ref]: /u', '  ', '\t',
];

function documentOf(next, count) {
  return Array.from({ length: count }, () => blocks[next(blocks.length)]).join(next(4) === 0 ? '\n' : '\n\n');
}

// The nodes that end before the last block of a tree starts: in a tree cut
// short, that block may be cut too.
function settledNodes(tree) {
  const cursor = tree.cursor();
  const limit = cursor.lastChild() ? cursor.from : 0;
  return nodes(tree).split(' ').filter((node) => Number(node.match(/,(\d+)\]$/)[1]) <= limit).join(' ');
}

// Edits as the editor makes them: the fragments of the last tree are moved
// through the change and handed to the next parse, and the new tree is added.
// With `reach`, the first parse stops at that share of the text, as the
// editor's does for long texts, and every later parse is asked to stop where
// the last one did, moved through the change. An edit the inner parser takes
// over is Lezer's own incremental parse, which is not under test here (it
// can keep a paragraph whose end a changed line further on decided): the run
// then goes on from a fresh parse.
function editRun(seed, edits, reach = 1) {
  const next = random(seed);
  const parser = new CountingParser();
  const language = new BlockReparser(parser);
  let text = documentOf(next, 60 + next(60));
  let stop = reach < 1 ? Math.floor(text.length * reach) : null;
  const parse = (fragments) => {
    const run = language.startParse(text, fragments);
    if (stop !== null) run.stopAt(stop);
    let tree = null;
    while (!tree) tree = run.advance();
    return tree;
  };
  let fragments = TreeFragment.addTree(parse([]), [], stop !== null);
  for (let i = 0; i < edits; i += 1) {
    // Past where a short tree stops, the editor has nothing to reuse.
    const end = stop ?? text.length;
    const near = next(3) === 0 ? end - next(20) : next(end + 1);
    const from = Math.max(0, Math.min(end, near));
    const to = Math.min(text.length, from + (next(4) === 0 ? next(40) : 0));
    const insert = next(5) === 0 ? '' : inserts[next(inserts.length)];
    text = text.slice(0, from) + insert + text.slice(to);
    if (stop !== null) stop = stop <= from ? stop : Math.max(from + insert.length, stop + insert.length - (to - from));
    fragments = TreeFragment.applyChanges(fragments, [{ fromA: from, toA: to, fromB: from, toB: from + insert.length }]);
    const fallbacks = parser.fallbacks;
    let tree = parse(fragments);
    if (parser.fallbacks > fallbacks) {
      tree = parse([]);
      fragments = [];
    }
    const where = `seed ${seed}, edit ${i}: ${JSON.stringify(insert)} at ${from}-${to}`;
    if (stop === null) {
      assert.equal(nodes(tree), nodes(markdown.parse(text)), where);
      assert.equal(tree.length, text.length);
    } else {
      assert.ok(tree.length >= stop, where);
      assert.equal(settledNodes(tree), settledNodes(markdown.parse(text.slice(0, tree.length))), where);
    }
    fragments = TreeFragment.addTree(tree, fragments, stop !== null);
  }
  return parser;
}

test('an edited tree holds the nodes of a fresh parse, and most edits reparse only a region', () => {
  let regions = 0;
  let fallbacks = 0;
  for (const seed of [1, 2, 3, 4, 5, 6, 7, 8]) {
    const counted = editRun(seed, 250);
    regions += counted.regions;
    fallbacks += counted.fallbacks;
  }
  assert.ok(regions > 4 * fallbacks, `${regions} region reparses, ${fallbacks} fallbacks`);
});

test('a tree that stops short of the text is edited the same way up to where it stops', () => {
  let regions = 0;
  let fallbacks = 0;
  for (const seed of [11, 12, 13, 14]) {
    const counted = editRun(seed, 250, 0.6);
    regions += counted.regions;
    fallbacks += counted.fallbacks;
  }
  assert.ok(regions > fallbacks, `${regions} region reparses, ${fallbacks} fallbacks`);
});

test('a parse the editor spreads over time stays with the inner parser', () => {
  const parser = new CountingParser();
  const text = documentOf(random(9), 600);
  const parse = new BlockReparser(parser).startParse(text);
  parse.stopAt(text.length >> 1);
  let tree = null;
  while (!tree) tree = parse.advance();
  assert.ok(tree.length < text.length);
  assert.equal(parser.regions, 0);
  // The rest of that partial tree is parsed incrementally, never in one go.
  const rest = new BlockReparser(parser).startParse(text, TreeFragment.addTree(tree, [], true));
  while (!(tree = rest.advance()));
  assert.equal(nodes(tree), nodes(markdown.parse(text)));
  assert.equal(parser.regions, 0);
});
