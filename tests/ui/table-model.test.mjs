// The pipe-table model, run directly in node.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  changeTable, columnAlignment, columnLetter, makeTable, splitCells, tableParts,
} from '../../ui/writing/table-model.js';

const lines = (text) => text.split('\n');

describe('reading tables', () => {
  test('splitCells trims cells and honours escaped pipes', () => {
    const cases = [
      ['| a | b |', ['a', 'b']],
      ['a | b', ['a', 'b']],
      ['  |  a  |b|  ', ['a', 'b']],
      ['| a |', ['a']],
      ['| a | |', ['a', '']],
      ['||', ['']],
      ['|', []],
      ['', ['']],
      ['a \\| b | c', ['a \\| b', 'c']],
      // An escaped backslash escapes nothing after it.
      ['a \\\\| b', ['a \\\\', 'b']],
      ['x \\\\\\| y', ['x \\\\\\| y']],
      ['| a | b \\|', ['a', 'b \\|']],
    ];
    for (const [line, cells] of cases) assert.deepEqual(splitCells(line), cells, JSON.stringify(line));
  });

  test('tableParts pads short body rows and keeps the delimiter cells', () => {
    assert.deepEqual(tableParts(lines('| a | b |\n|---|:-:|\n| 1 |\n| 2 | 3 |')), {
      alignment: ['---', ':-:'],
      rows: [['a', 'b'], ['1', ''], ['2', '3']],
    });
    assert.deepEqual(tableParts(lines('| a |\n---')), { alignment: ['---'], rows: [['a']] });
    assert.deepEqual(tableParts(lines('a \\| b | c\n-|-:')), { alignment: ['-', '-:'], rows: [['a \\| b', 'c']] });
  });

  test('tableParts refuses what is not a table', () => {
    const cases = [
      ['a single line', '| a | b |'],
      ['no pipe in the header', 'a\n---'],
      ['a header without cells', '|\n|'],
      ['cell counts differ', '| a | b |\n| --- |'],
      ['a spaced delimiter', '| a | b |\n| - - | --- |'],
      ['a delimiter of colons', '| a | b |\n| :: | --- |'],
      ['an empty delimiter cell', '| a | b |\n| --- | |'],
      ['a body row wider than the header', '| a | b |\n| - | - |\n| 1 | 2 |\n| 1 | 2 | 3 |'],
    ];
    for (const [name, text] of cases) assert.equal(tableParts(lines(text)), null, name);
    assert.equal(tableParts([]), null);
  });

  test('columnAlignment reads the colons of a delimiter cell', () => {
    const cases = [['---', 'left'], [':---', 'left'], ['---:', 'right'], [':---:', 'center'], [':-:', 'center']];
    for (const [cell, alignment] of cases) assert.equal(columnAlignment(cell), alignment, cell);
  });

  test('columnLetter counts in bijective base 26', () => {
    const cases = [[0, 'A'], [25, 'Z'], [26, 'AA'], [27, 'AB'], [51, 'AZ'], [52, 'BA'], [701, 'ZZ'], [702, 'AAA']];
    for (const [index, letters] of cases) assert.equal(columnLetter(index), letters, String(index));
  });
});

describe('changing tables', () => {
  const table = tableParts(lines('|a|b|\n|:-|--:|\n|1|2|\n|3|4|'));

  test('edits escape every pipe that is not escaped yet', () => {
    const cases = [
      ['x|y', 'x\\|y'],
      ['||', '\\|\\|'],
      ['a\\|b', 'a\\|b'],
      ['a\\\\|b', 'a\\\\\\|b'],
      ['|\\\\|', '\\|\\\\\\|'],
      ['', ''],
    ];
    for (const [value, cell] of cases) {
      const text = changeTable(table, { action: 'edit', row: 1, column: 1, value, axis: null });
      assert.equal(text, `| a | b |\n| :- | --: |\n| 1 | ${cell} |\n| 3 | 4 |`, JSON.stringify(value));
    }
  });

  test('an edited cell reads back as written', () => {
    const text = changeTable(table, { action: 'edit', row: 0, column: 0, value: ' x | y ' });
    assert.deepEqual(tableParts(lines(text)).rows[0], ['x \\| y', 'b']);
  });

  test('deletes rows and columns, promoting the first body row to header', () => {
    const cases = [
      [{ action: 'row', row: 2, column: 0 }, '| a | b |\n| :- | --: |\n| 1 | 2 |'],
      [{ action: 'row', row: 0, column: 1 }, '| 1 | 2 |\n| :- | --: |\n| 3 | 4 |'],
      [{ action: 'column', row: 1, column: 0, axis: 'column' }, '| b |\n| --: |\n| 2 |\n| 4 |'],
    ];
    for (const [change, text] of cases) assert.equal(changeTable(table, change), text, JSON.stringify(change));
    assert.deepEqual(table.rows, [['a', 'b'], ['1', '2'], ['3', '4']], 'the table given is left alone');
  });

  test('refuses unknown actions, positions outside the table and deletions that would empty it', () => {
    const single = tableParts(lines('| a |\n| - |'));
    const cases = [
      [table, { action: 'sort', row: 0, column: 0 }],
      [table, { action: 'edit', row: 3, column: 0, value: 'x' }],
      [table, { action: 'edit', row: 0, column: 2, value: 'x' }],
      [table, { action: 'edit', row: -1, column: 0, value: 'x' }],
      [table, { action: 'row', row: 0.5, column: 0 }],
      [table, { action: 'edit', row: 0, column: 0 }],
      [single, { action: 'row', row: 0, column: 0 }],
      [single, { action: 'column', row: 0, column: 0 }],
    ];
    for (const [parts, change] of cases) assert.equal(changeTable(parts, change), null, JSON.stringify(change));
  });
});

describe('new tables', () => {
  test('makeTable writes numbered header cells over empty rows', () => {
    assert.equal(makeTable(3, 2), '| 列 1 | 列 2 |\n| --- | --- |\n|  |  |\n|  |  |');
    assert.equal(makeTable(1, 1), '| 列 1 |\n| --- |');
    const largest = tableParts(lines(makeTable(50, 8)));
    assert.equal(largest.rows.length * largest.alignment.length, 400);
    assert.deepEqual(tableParts(lines(makeTable(2, 20))).rows[0].slice(-1), ['列 20']);
  });

  test('makeTable refuses sizes outside the limits', () => {
    const cases = [[50, 9], [51, 1], [1, 21], [0, 3], [3, 0], [2.5, 3], [3, '2'], [Number.NaN, 1]];
    for (const [rows, columns] of cases) assert.equal(makeTable(rows, columns), null, `${rows} × ${columns}`);
  });
});
