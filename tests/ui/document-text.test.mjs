// The whole-document text the writing editor hands to onChange is spliced
// from cached parts; it must equal the library's own text after any edit.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Text } from '@codemirror/state';
import { documentText } from '../../ui/writing/document-text.js';

function random(seed) {
  let state = seed;
  return (limit) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * limit);
  };
}

test('equals the document text through a run of edits on a many-level document', () => {
  const next = random(7);
  const lines = Array.from({ length: 5000 }, (_, i) => (i % 9 === 0 ? '' : `第 ${i} 行 · line ${i}`));
  let doc = Text.of(lines);
  assert.ok(doc.children.some((child) => child.children), 'the fixture has branch nodes below the root');
  assert.equal(documentText(doc), doc.toString());
  const inserts = ['a', '\n', '\n\n', '', '雾', 'x\ny\nz'];
  for (let i = 0; i < 300; i += 1) {
    const from = next(doc.length + 1);
    const to = Math.min(doc.length, from + (i % 5 === 0 ? next(400) : 0));
    doc = doc.replace(from, to, Text.of(inserts[i % inserts.length].split('\n')));
    assert.equal(documentText(doc), doc.toString(), `after edit ${i}`);
  }
});

test('handles the edges: empty documents, empty lines, edits at both ends', () => {
  const cases = [[''], ['', ''], ['only'], Array.from({ length: 40 }, () => '')];
  for (const lines of cases) {
    let doc = Text.of(lines);
    assert.equal(documentText(doc), doc.toString());
    doc = doc.replace(0, 0, Text.of(['start', '']));
    doc = doc.replace(doc.length, doc.length, Text.of(['', 'end']));
    assert.equal(documentText(doc), doc.toString());
    doc = doc.replace(0, doc.length, Text.of(['']));
    assert.equal(documentText(doc), '');
  }
});
