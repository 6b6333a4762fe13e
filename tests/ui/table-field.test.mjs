// The writing editor finds its tables again after every edit, remembering
// what unchanged parts of the tree hold; after any run of edits it must show
// exactly the grids a fresh editor shows for the same text.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { markdownLanguage } from '../../ui/writing/markdown.js';
import { tableField } from '../../ui/writing/table-field.js';

const table = '| a | b |\n| - | - |\n| 1 | 2 |';
const blocks = [
  '# 标题', '段落文字，**加粗**。', table, `> ${table.replaceAll('\n', '\n> ')}`, `- item\n\n  ${table.replaceAll('\n', '\n  ')}`,
  '```\nfenced\n```', '1. first\n2. second', 'A paragraph\nover two lines.',
];
const inserts = ['x', '\n', '\n\n', '|', '| - |', '```\n', '- ', '> ', '  ', '# '];

function random(seed) {
  let state = seed;
  return (limit) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * limit);
  };
}

// The state once its whole text is parsed and the field has seen that tree.
function parsed(state) {
  ensureSyntaxTree(state, state.doc.length, 10000);
  return state.update({}).state;
}

function grids(state) {
  const found = [];
  for (const it = state.field(tableField).decorations.iter(); it.value; it.next()) found.push(`${it.from}-${it.to}`);
  return found;
}

test('after random edits the grids are those of a fresh editor', () => {
  const next = random(11);
  const extensions = [markdownLanguage, tableField];
  const doc = Array.from({ length: 400 }, () => blocks[next(blocks.length)]).join('\n\n');
  let state = parsed(EditorState.create({ doc, extensions }));
  assert.ok(grids(state).length > 50);
  for (let edit = 0; edit < 400; edit += 1) {
    const from = next(state.doc.length + 1);
    const change = next(3) === 0
      ? { from, to: Math.min(state.doc.length, from + next(40)) }
      : { from, insert: inserts[next(inserts.length)] };
    state = parsed(state.update({ changes: change }).state);
    if (edit % 20 === 19) {
      assert.deepEqual(grids(state), grids(parsed(EditorState.create({ doc: state.doc, extensions }))), `after edit ${edit}`);
    }
  }
});
