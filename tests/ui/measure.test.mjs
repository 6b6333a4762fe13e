// Word, paragraph and reading-time counts, run directly in node.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { measure } from '../../ui/writing/measure.js';

test('counts words, paragraphs and minutes', () => {
  const longMarkdown = `${'[词](https://example.org/a) '.repeat(1100)}\n\n\n${'b '.repeat(5000)}`;
  const cases = [
    // [source, isMarkdown, words, paragraphs, minutes]
    ['中文 abc', false, 3, 1, 1],
    ["don't stop", false, 2, 1, 1],
    ['rock’n’roll', false, 1, 1, 1],
    ['3.14', false, 2, 1, 1],
    ['[链接](page.md)', true, 2, 1, 1],
    ['[链接](page.md)', false, 4, 1, 1],
    ['![图](a.png)', true, 0, 1, 0],
    ['# 标题', true, 2, 0, 1],
    ['[文](<a b.md> "标题") 后', true, 2, 1, 1],
    ['a<span class="x">b</span>c', true, 3, 1, 1],
    ['```python\nprint(1)\n```', true, 2, 0, 1],
    ['- 一\n- 二\n\n正文', true, 4, 3, 1],
    ['::: highlight\n提示\n:::', true, 3, 0, 1],
    ['| 列 | b |\n| - | - |\n| 1 | 2 |', true, 4, 0, 1],
    ['[ref]: https://example.org\n\n见 [ref]', true, 2, 1, 1],
    ['第一段\r\n\r\n第二段\r\n \r\n第三段', false, 9, 3, 1],
    ['', true, 0, 0, 0],
    [' \n\t\n', false, 0, 0, 0],
    [' \n\t\n', true, 0, 0, 0],
    ['词 '.repeat(350), false, 350, 1, 1],
    ['词 '.repeat(351), false, 351, 1, 2],
    // Past the parsed length the plain rule counts addresses too.
    [longMarkdown, true, 1100 * 5 + 5000, 2, Math.ceil((1100 * 5 + 5000) / 350)],
  ];
  for (const [source, isMarkdown, words, paragraphs, minutes] of cases) {
    assert.deepEqual(measure(source, isMarkdown), { words, paragraphs, minutes }, `${JSON.stringify(source.slice(0, 40))} as ${isMarkdown ? 'Markdown' : 'text'}`);
  }
});

test('parses Markdown up to 32000 units and no further', () => {
  const link = '[x](y) ';
  const fits = link.repeat(32000 / link.length - 1).padEnd(32000, 'z');
  assert.equal(fits.length, 32000);
  assert.equal(measure(fits, true).words, measure(fits.replaceAll('(y)', ''), true).words);
  assert.notEqual(measure(`${fits}z`, true).words, measure(`${fits}z`.replaceAll('(y)', ''), true).words);
});
