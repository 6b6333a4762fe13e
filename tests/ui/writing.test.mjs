// The writing surface's Markdown language and its line classifiers, run
// directly in node.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { languageDataProp } from '@codemirror/language';
import { headingParts, highlightMarker, quoteParts } from '../../ui/writing/classify.js';
import { markdownLanguage } from '../../ui/writing/markdown.js';

// Every node but the document, in document order, as "Name[from,to]".
function nodes(text) {
  const found = [];
  markdownLanguage.parser.parse(text).iterate({
    enter: (node) => { if (node.name !== 'Document') found.push(`${node.name}[${node.from},${node.to}]`); },
  });
  return found.join(' ');
}

function nodeNames(text) {
  const names = new Set();
  markdownLanguage.parser.parse(text).iterate({ enter: (node) => { names.add(node.name); } });
  return names;
}

describe('writing Markdown language', () => {
  test('parses CommonMark with the GFM set', () => {
    const cases = [
      ['# 标题', 'ATXHeading1'],
      ['~~删去~~', 'Strikethrough'],
      ['- [x] 完成', 'Task'],
      ['见 https://example.org 。', 'URL'],
      ['| a | b |\n| - | - |\n| 1 | 2 |', 'Table'],
    ];
    for (const [text, name] of cases) assert.ok(nodeNames(text).has(name), `${name} in ${JSON.stringify(text)}`);
  });

  test('attaches its language data to the document node', () => {
    const tree = markdownLanguage.parser.parse('text');
    assert.equal(tree.type.name, 'Document');
    assert.equal(tree.type.prop(languageDataProp), markdownLanguage.data);
    assert.equal(markdownLanguage.name, 'markdown');
  });
});

describe('highlight blocks in the syntax tree', () => {
  const cases = [
    ['closed block', '::: highlight\n正文\n:::\n后文',
      'HighlightBlock[0,20] HighlightMark[0,13] HighlightMark[17,20] Paragraph[21,23]'],
    ['marks start at the first non-blank', '   ::: highlight sky\nx\n:::',
      'HighlightBlock[0,26] HighlightMark[3,20] HighlightMark[23,26]'],
    ['closing marker with trailing blanks', '::: highlight\n::: \t\n# 标题',
      'HighlightBlock[0,19] HighlightMark[0,13] HighlightMark[14,19] ATXHeading1[20,24] HeaderMark[20,21]'],
    ['unknown colour is a paragraph', '::: highlight purple\nx\n:::', 'Paragraph[0,26]'],
    ['four spaces are indented code', '    ::: highlight\nx', 'CodeBlock[4,17] CodeText[4,17] Paragraph[18,19]'],
    ['unclosed block runs to the end', '::: highlight\nx\n\ny',
      'HighlightBlock[0,18] HighlightMark[0,13]'],
    ['indented ":::" does not close', '::: highlight\n :::\nx',
      'HighlightBlock[0,20] HighlightMark[0,13]'],
    ['interrupts a paragraph', '段落\n::: highlight mint\nx\n:::',
      'Paragraph[0,2] HighlightBlock[3,27] HighlightMark[3,21] HighlightMark[24,27]'],
    ['ends a lazy list paragraph and starts at the top level', '- a\n::: highlight\nx',
      'BulletList[0,3] ListItem[0,3] ListMark[0,1] Paragraph[2,3] HighlightBlock[4,19] HighlightMark[4,17]'],
    ['inside a list item it is text', '- a\n\n  ::: highlight\n  x\n  :::',
      'BulletList[0,30] ListItem[0,30] ListMark[0,1] Paragraph[2,3] Paragraph[7,30]'],
    ['inside a quote it is text', '> ::: highlight\n> x',
      'Blockquote[0,19] QuoteMark[0,1] Paragraph[2,19] QuoteMark[16,17]'],
    ['inside fenced code it is code', '```\n::: highlight\n```',
      'FencedCode[0,21] CodeMark[0,3] CodeText[4,17] CodeMark[18,21]'],
    ['inner lines are inline content only', '::: highlight\n# 题\n- 项\n> 引\n    码\n```\n| a |\n| - |\n*强* `c`\n:::',
      'HighlightBlock[0,59] HighlightMark[0,13] Emphasis[48,51] EmphasisMark[48,49] EmphasisMark[50,51] '
      + 'InlineCode[52,55] CodeMark[52,53] CodeMark[54,55] HighlightMark[56,59]'],
  ];
  for (const [name, text, expected] of cases) {
    test(name, () => assert.equal(nodes(text), expected));
  }
});

describe('line classifiers', () => {
  test('highlightMarker gives the colour of an opening line', () => {
    const cases = [
      ['::: highlight', 'amber'],
      ['::: highlight mint', 'mint'],
      ['   :::\thighlight \t rose \t', 'rose'],
      ['::: highlight sky', 'sky'],
      ['::: highlight amber', 'amber'],
      ['::: highlight purple', null],
      ['::: highlight mint sky', null],
      ['::: Highlight', null],
      [':::highlight', null],
      ['    ::: highlight', null],
      ['\t::: highlight', null],
      [':::: highlight', null],
      [':::', null],
    ];
    for (const [line, colour] of cases) assert.equal(highlightMarker(line), colour, JSON.stringify(line));
  });

  test('headingParts accepts ASCII and full-width marks, and marks glued to Han text', () => {
    const cases = [
      ['# Title', { level: 1, title: 'Title', markLength: 2 }],
      ['#标题', { level: 1, title: '标题', markLength: 1 }],
      ['＃Title', { level: 1, title: 'Title', markLength: 1 }],
      ['#＃\u3000混合', { level: 2, title: '混合', markLength: 3 }],
      ['###### 六', { level: 6, title: '六', markLength: 7 }],
      ['## 标题 ##  ', { level: 2, title: '标题 ##  ', markLength: 3 }],
      ['#𠀀', { level: 1, title: '𠀀', markLength: 1 }],
      ['## ', { level: 2, title: '', markLength: 3 }],
      ['#', { level: 1, title: '', markLength: 1 }],
      ['#tag', null],
      ['#1 号', null],
      ['####### x', null],
      ['＃＃＃＃＃＃＃ x', null],
      [' # x', null],
    ];
    for (const [line, parts] of cases) assert.deepEqual(headingParts(line), parts, JSON.stringify(line));
  });

  test('quoteParts takes one ASCII, full-width or CJK mark and the note label', () => {
    const cases = [
      ['> 引文', { title: '引文', note: false, markLength: 2 }],
      ['＞ 引文', { title: '引文', note: false, markLength: 2 }],
      ['〉引文', { title: '引文', note: false, markLength: 1 }],
      ['》\u3000 引文', { title: '引文', note: false, markLength: 3 }],
      ['> > 深', { title: '> 深', note: false, markLength: 2 }],
      ['> [!NOTE] 注意', { title: '注意', note: true, markLength: 10 }],
      ['>[!NOTE]', { title: '', note: true, markLength: 8 }],
      ['> [!note] 注意', { title: '[!note] 注意', note: false, markLength: 2 }],
      ['>', { title: '', note: false, markLength: 1 }],
      [' > 引文', null],
      ['引 > 文', null],
    ];
    for (const [line, parts] of cases) assert.deepEqual(quoteParts(line), parts, JSON.stringify(line));
  });
});
