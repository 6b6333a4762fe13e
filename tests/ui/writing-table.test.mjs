// Table grids in the served page, alone and in the writing editor, driven
// with real keys and clicks.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useScratchPage } from './support/scratch.mjs';

// Runs in the page: one scratch box at a time, holding either a bare grid
// whose changes are logged, or a writing editor whose texts are logged.
function installScratch() {
  window.showGrid = (text, { interactive = true } = {}) => {
    const parent = window.freshScratch();
    const changes = [];
    const table = window.VessaWriting.tableParts(text.split('\n'));
    parent.append(window.VessaWriting.createGrid(table, interactive ? (change) => changes.push(change) : undefined));
    window.scratch = { parent, changes };
  };
  window.mountScratch = (source) => {
    const parent = window.freshScratch();
    const texts = [];
    const handle = window.VessaWriting.mount(parent, { source, onChange: (text) => texts.push(text) });
    window.scratch = { parent, texts, handle, source };
  };
  window.scratchText = () => window.scratch.texts.at(-1) ?? window.scratch.source;
  window.focusedLabel = () => {
    const node = document.activeElement;
    return node.getAttribute('aria-label') ?? node.localName;
  };
}

const scratch = useScratchPage({ className: 'table-scratch', width: 640, height: 420 }, installScratch);

const grid = '.table-scratch .md-grid';
const cell = (label) => scratch.page.getByLabel(label, { exact: true });
const focused = () => scratch.page.evaluate(() => window.focusedLabel());
const changes = () => scratch.page.evaluate(() => window.scratch.changes);
const text = () => scratch.page.evaluate(() => window.scratchText());
const gridCount = () => scratch.page.locator(grid).count();

// The grid's selection as labels: the selected cell, pressed axis buttons,
// cells marked as part of the selected axis, and the one tab stop.
function selection() {
  return scratch.page.evaluate(() => {
    const root = window.scratch.parent.querySelector('.md-grid');
    const labels = (selector) => [...root.querySelectorAll(selector)].map((node) => node.getAttribute('aria-label'));
    return {
      selected: labels('[data-selected]'),
      pressed: labels('[aria-pressed="true"]'),
      axis: [...root.querySelectorAll('[data-axis-selected="true"]')]
        .map((node) => node.querySelector('button').getAttribute('aria-label')),
      tabStops: labels('[tabindex="0"]'),
    };
  });
}

describe('grid structure', () => {
  test('an interactive grid has axes, labelled cell buttons and a closed menu', async () => {
    const shape = await scratch.page.evaluate(() => {
      document.activeElement.blur();
      window.showGrid('| a | b \\| c |\n|:-:|--:|\n| 1 |');
      const root = window.scratch.parent.querySelector('.md-grid');
      const menu = root.querySelector('.md-grid-menu');
      const describe = (node) => {
        const button = node.querySelector('button');
        const name = `${node.localName}${node.className ? `.${node.className}` : ''}`;
        const align = node.dataset.align ? `[${node.dataset.align}]` : '';
        return button ? `${name}${align} ${button.textContent} (${button.getAttribute('aria-label')})` : name;
      };
      return {
        root: [root.localName, root.getAttribute('aria-label')],
        menu: [menu.popover, menu.getAttribute('role'), menu.getAttribute('aria-label'), menu.tabIndex,
          menu.matches(':popover-open')],
        sections: [...root.querySelectorAll('tr')].map((row) => row.parentElement.localName + (row.className && `.${row.className}`)),
        rows: [...root.querySelectorAll('tr')].map((row) => [...row.children].map(describe)),
        buttons: [...root.querySelectorAll('table button')].every((button) => button.type === 'button'),
        unpressed: [...root.querySelectorAll('.md-grid-axis button')]
          .every((button) => button.getAttribute('aria-pressed') === 'false'),
        focusMoved: document.activeElement !== document.body,
      };
    });
    assert.deepEqual(shape, {
      root: ['div', 'Markdown 表格'],
      menu: ['auto', 'group', '表格操作', -1, false],
      sections: ['thead.md-grid-column-axes', 'thead', 'tbody'],
      rows: [
        ['th.md-grid-axis', 'th.md-grid-axis A (选中 A 列)', 'th.md-grid-axis B (选中 B 列)'],
        ['th.md-grid-axis 1 (选中第 1 行)', 'th[center] a (第 1 行，第 1 列 a)', 'th[right] b | c (第 1 行，第 2 列 b \\| c)'],
        ['th.md-grid-axis 2 (选中第 2 行)', 'td[center] 1 (第 2 行，第 1 列 1)', 'td[right] \u00a0 (第 2 行，第 2 列 )'],
      ],
      buttons: true,
      unpressed: true,
      focusMoved: false,
    });
    assert.deepEqual(await selection(), { selected: ['第 1 行，第 1 列 a'], pressed: [], axis: [], tabStops: ['第 1 行，第 1 列 a'] });
  });

  test('a read-only grid is a plain table with escaped pipes shown as pipes', async () => {
    await scratch.page.evaluate(() => window.showGrid('a \\| b | c\n:-|-:\n1', { interactive: false }));
    const shape = await scratch.page.evaluate(() => {
      const root = window.scratch.parent.querySelector('.md-grid');
      return {
        label: root.getAttribute('aria-label'),
        inner: [...root.children].map((node) => node.localName),
        controls: root.querySelectorAll('button, [popover]').length,
        rows: [...root.querySelectorAll('tr')].map((row) => `${row.parentElement.localName}: ${[...row.children]
          .map((node) => `${node.localName}[${node.dataset.align}] ${node.textContent}`).join(', ')}`),
      };
    });
    assert.deepEqual(shape, {
      label: 'Markdown 表格',
      inner: ['table'],
      controls: 0,
      rows: ['thead: th[left] a | b, th[right] c', 'tbody: td[left] 1, td[right] '],
    });
  });
});

describe('grid selection and keys', () => {
  const table = '| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |';

  test('arrow keys move the one tab stop, clamped to the grid', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('第 1 行，第 1 列 a').click();
    const steps = [
      ['ArrowLeft', '第 1 行，第 1 列 a'],
      ['ArrowUp', '第 1 行，第 1 列 a'],
      ['ArrowDown', '第 2 行，第 1 列 1'],
      ['ArrowDown', '第 3 行，第 1 列 4'],
      ['ArrowDown', '第 3 行，第 1 列 4'],
      ['ArrowRight', '第 3 行，第 2 列 5'],
      ['ArrowRight', '第 3 行，第 3 列 6'],
      ['ArrowRight', '第 3 行，第 3 列 6'],
      ['ArrowUp', '第 2 行，第 3 列 3'],
    ];
    for (const [key, label] of steps) {
      await scratch.page.keyboard.press(key);
      assert.equal(await focused(), label, `after ${key}`);
      assert.deepEqual(await selection(), { selected: [label], pressed: [], axis: [], tabStops: [label] }, `after ${key}`);
    }
  });

  test('axis buttons select a whole row or column, keeping the other coordinate', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('第 2 行，第 3 列 3').click();
    await cell('选中第 3 行').click();
    assert.equal(await focused(), '选中第 3 行');
    assert.deepEqual(await selection(), {
      selected: [],
      pressed: ['选中第 3 行'],
      axis: ['第 3 行，第 1 列 4', '第 3 行，第 2 列 5', '第 3 行，第 3 列 6'],
      tabStops: ['第 3 行，第 3 列 6'],
    });
    await cell('选中 A 列').click();
    assert.deepEqual(await selection(), {
      selected: [],
      pressed: ['选中 A 列'],
      axis: ['第 1 行，第 1 列 a', '第 2 行，第 1 列 1', '第 3 行，第 1 列 4'],
      tabStops: ['第 3 行，第 1 列 4'],
    });
    await cell('第 1 行，第 2 列 b').click();
    assert.deepEqual(await selection(), {
      selected: ['第 1 行，第 2 列 b'], pressed: [], axis: [], tabStops: ['第 1 行，第 2 列 b'],
    });
  });

  test('Ctrl or Cmd + Backspace deletes the selected axis, else the row, with Shift the column', async () => {
    const cases = [
      ['第 2 行，第 2 列 2', 'Control+Backspace', { action: 'row', row: 1, column: 1, axis: null }],
      ['第 2 行，第 2 列 2', 'Meta+Backspace', { action: 'row', row: 1, column: 1, axis: null }],
      ['第 2 行，第 2 列 2', 'Control+Shift+Backspace', { action: 'column', row: 1, column: 1, axis: null }],
      ['第 1 行，第 1 列 a', 'Control+Backspace', { action: 'row', row: 0, column: 0, axis: null }],
      ['选中 C 列', 'Control+Backspace', { action: 'column', row: 0, column: 2, axis: 'column' }],
      ['选中第 3 行', 'Control+Shift+Backspace', { action: 'row', row: 2, column: 0, axis: 'row' }],
    ];
    for (const [label, keys, change] of cases) {
      await scratch.page.evaluate((table) => window.showGrid(table), table);
      await cell(label).click();
      await scratch.page.keyboard.press(keys);
      assert.deepEqual(await changes(), [change], `${keys} on ${label}`);
    }
  });

  test('deletions that would leave no header or no column are not reported', async () => {
    await scratch.page.evaluate(() => window.showGrid('| a |\n|---|'));
    for (const label of ['第 1 行，第 1 列 a', '选中第 1 行', '选中 A 列']) {
      await cell(label).click();
      await scratch.page.keyboard.press('Control+Backspace');
      await scratch.page.keyboard.press('Control+Shift+Backspace');
    }
    assert.deepEqual(await changes(), []);
  });
});

describe('grid menu', () => {
  const table = '| a | b |\n|---|---|\n| 1 | 2 |';

  // The open menu's buttons as "text" or "text (disabled)", and the focus.
  function menu() {
    return scratch.page.evaluate(() => {
      const node = window.scratch.parent.querySelector('.md-grid-menu');
      return {
        open: node.matches(':popover-open'),
        items: [...node.querySelectorAll('button')].map((button) => `${button.textContent}${button.disabled ? ' (disabled)' : ''}`),
        focused: document.activeElement === node ? 'menu' : document.activeElement.textContent,
      };
    });
  }

  test('the menu key offers both deletions and reports the chosen one', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('第 2 行，第 2 列 2').click();
    await scratch.page.keyboard.press('Shift+F10');
    assert.deepEqual(await menu(), { open: true, items: ['删除第 2 行', '删除 B 列'], focused: '删除第 2 行' });
    await scratch.page.keyboard.press('Tab');
    await scratch.page.keyboard.press('Enter');
    assert.deepEqual(await changes(), [{ action: 'column', row: 1, column: 1, axis: null }]);
    assert.equal((await menu()).open, false);
  });

  test('a selected axis offers only its own deletion', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('选中 B 列').click({ button: 'right' });
    assert.deepEqual(await menu(), { open: true, items: ['删除 B 列'], focused: '删除 B 列' });
    await cell('选中第 2 行').focus();
    await scratch.page.keyboard.press('ContextMenu');
    assert.deepEqual(await menu(), { open: true, items: ['删除第 2 行'], focused: '删除第 2 行' });
    await scratch.page.keyboard.press('Enter');
    assert.deepEqual(await changes(), [{ action: 'row', row: 1, column: 1, axis: 'row' }]);
  });

  test('disallowed deletions are disabled and the menu itself takes the focus', async () => {
    await scratch.page.evaluate(() => window.showGrid('| a |\n|---|'));
    await cell('第 1 行，第 1 列 a').click({ button: 'right' });
    assert.deepEqual(await menu(), { open: true, items: ['删除第 1 行 (disabled)', '删除 A 列 (disabled)'], focused: 'menu' });
  });

  test('a context menu opens at the pointer, kept inside the window', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    const place = async (x, y) => {
      await scratch.page.mouse.click(x, y, { button: 'right' });
      return scratch.page.evaluate(() => {
        const box = window.scratch.parent.querySelector('.md-grid-menu').getBoundingClientRect();
        return { left: box.left, top: box.top, right: window.innerWidth - box.right, bottom: window.innerHeight - box.bottom };
      });
    };
    const box = await scratch.page.locator('.table-scratch td').first().boundingBox();
    const [x, y] = [Math.round(box.x) + 10, Math.round(box.y) + 10];
    const inside = await place(x, y);
    assert.deepEqual([inside.left, inside.top], [x, y]);
    // Moved into the window's lower right corner, the pointer leaves no room.
    await scratch.page.evaluate(() => {
      const { style } = window.scratch.parent;
      style.width = '200px';
      const { width, height } = window.scratch.parent.querySelector('.md-grid').getBoundingClientRect();
      Object.assign(style, { left: `${window.innerWidth - width}px`, top: `${window.innerHeight - height}px` });
    });
    const viewport = scratch.page.viewportSize();
    const corner = await place(viewport.width - 2, viewport.height - 2);
    assert.deepEqual([corner.right, corner.bottom], [6, 6]);
  });
});

describe('cell editing', () => {
  const table = '| a | b \\| c |\n|---|---|\n| 1 | 2 |';

  // The text field of the cell being edited, or null.
  function field() {
    return scratch.page.evaluate(() => {
      const input = window.scratch.parent.querySelector('input');
      if (!input) return null;
      return {
        value: input.value,
        label: input.getAttribute('aria-label'),
        focused: document.activeElement === input,
        selected: [input.selectionStart, input.selectionEnd],
        buttonHidden: input.parentElement.querySelector('button').hidden,
      };
    });
  }

  test('double click opens a field with the raw text; Escape cancels', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('第 1 行，第 2 列 b \\| c').dblclick();
    assert.deepEqual(await field(), { value: 'b \\| c', label: '第 1 行 B 列', focused: true, selected: [0, 6], buttonHidden: true });
    await scratch.page.keyboard.type('x');
    await scratch.page.keyboard.press('Escape');
    assert.equal(await field(), null);
    assert.equal(await focused(), '第 1 行，第 2 列 b \\| c');
    assert.deepEqual(await changes(), []);
  });

  test('Enter or F2 opens the field and Enter commits a changed value', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('第 2 行，第 1 列 1').click();
    await scratch.page.keyboard.press('Enter');
    await scratch.page.keyboard.press('Enter');
    assert.deepEqual(await changes(), [], 'an unchanged value is not reported');
    assert.equal(await focused(), '第 2 行，第 1 列 1');
    await scratch.page.keyboard.press('F2');
    await scratch.page.keyboard.type('x|y');
    await scratch.page.keyboard.press('Enter');
    assert.deepEqual(await changes(), [{ action: 'edit', row: 1, column: 0, value: 'x|y', axis: null }]);
    assert.equal(await field(), null);
  });

  test('leaving the field commits it and leaves the focus where it went', async () => {
    await scratch.page.evaluate((table) => window.showGrid(table), table);
    await cell('第 2 行，第 2 列 2').dblclick();
    await scratch.page.keyboard.type('新');
    // Below the grid, inside the scratch box: nothing there takes the focus.
    await scratch.page.mouse.click(300, 400);
    assert.deepEqual(await changes(), [{ action: 'edit', row: 1, column: 1, value: '新', axis: null }]);
    assert.equal(await field(), null);
    assert.equal(await focused(), 'body');
  });
});

describe('tables in the writing editor', () => {
  const row = (cells) => `| ${cells.join(' | ')} |`;
  // A table of `rows` lines under its header and `columns` columns.
  const bigTable = (rows, columns) => [
    row(Array.from({ length: columns }, (_, index) => `h${index}`)),
    row(Array(columns).fill('---')),
    ...Array.from({ length: rows - 1 }, () => row(Array(columns).fill('x'))),
  ].join('\n');

  test('draws tables as grids, and too large or broken ones as text', async () => {
    const cases = [
      ['a table between paragraphs', '段落\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n段落', 1],
      ['two tables', '| a |\n|---|\n\n| b |\n|---|', 2],
      ['20 × 20 cells', bigTable(20, 20), 1],
      ['21 × 20 cells', bigTable(21, 20), 0],
      ['more than 24000 characters', `| a |\n|---|\n| ${'长'.repeat(24000)} |`, 0],
      ['a body row wider than the header', '| a |\n|---|\n| 1 | 2 |', 0],
      ['a table in fenced code', '```\n| a |\n|---|\n```', 0],
    ];
    for (const [name, source, grids] of cases) {
      await scratch.page.evaluate((source) => window.mountScratch(source), source);
      assert.equal(await gridCount(), grids, name);
    }
    await scratch.page.evaluate((source) => window.mountScratch(source), bigTable(21, 20));
    assert.match(await scratch.page.locator('.table-scratch .cm-content').innerText(), /\| h19 \|/);
  });

  test('a cell edited with keys is written back, and one undo inside the grid restores the table', async () => {
    const source = '# 标题\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n段落';
    const edited = '# 标题\n\n| a | b |\n| --- | --- |\n| 1 | x\\|y |\n\n段落';
    await scratch.page.evaluate((source) => window.mountScratch(source), source);
    await cell('第 2 行，第 2 列 2').click();
    await scratch.page.keyboard.press('Enter');
    await scratch.page.keyboard.type('x|y');
    await scratch.page.keyboard.press('Enter');
    assert.equal(await text(), edited);
    assert.equal(await focused(), '第 2 行，第 2 列 x\\|y', 'the selection is restored on the new grid');
    await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await scratch.page.evaluate(() => window.scratch.texts), [edited, source]);
    assert.equal(await focused(), '写作编辑区');
    await cell('第 2 行，第 2 列 2').click();
    await scratch.page.keyboard.press('Control+Shift+z');
    assert.equal(await text(), edited);
    assert.equal(await gridCount(), 1);
  });

  test('a deletion from the menu restores the selection, clamped, on the new grid', async () => {
    await scratch.page.evaluate(() => window.mountScratch('| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |'));
    await cell('选中第 3 行').click({ button: 'right' });
    await scratch.page.getByRole('button', { name: '删除第 3 行' }).click();
    assert.equal(await text(), '| a | b |\n| --- | --- |\n| 1 | 2 |');
    assert.equal(await focused(), '选中第 2 行');
    assert.deepEqual((await selection()).pressed, ['选中第 2 行']);
  });

  test('an unchanged table keeps its grid and selection across edits elsewhere', async () => {
    await scratch.page.evaluate(() => window.mountScratch('前文\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n后文'));
    await cell('第 2 行，第 2 列 2').click();
    await scratch.page.evaluate(() => {
      window.scratch.drawn = window.scratch.parent.querySelector('.md-grid');
      window.scratch.handle.replace(0, 0, '更早的');
      window.scratch.handle.replace(window.scratchText().length, window.scratchText().length, '，更晚的');
    });
    const kept = await scratch.page.evaluate(() => window.scratch.parent.querySelector('.md-grid') === window.scratch.drawn);
    assert.equal(kept, true);
    assert.deepEqual((await selection()).selected, ['第 2 行，第 2 列 2']);
  });

  test('a cell committed because the focus went elsewhere leaves the focus there', async () => {
    await scratch.page.evaluate(() => {
      window.mountScratch('| a | b |\n|---|---|\n| 1 | 2 |\n\n后文');
      const outside = document.createElement('button');
      outside.textContent = '别处';
      outside.setAttribute('aria-label', '别处');
      Object.assign(outside.style, { position: 'fixed', left: '700px', top: '10px', zIndex: 10 });
      window.scratch.parent.append(outside);
    });
    await cell('第 2 行，第 1 列 1').dblclick();
    await scratch.page.keyboard.type('甲');
    await cell('别处').click();
    assert.equal(await text(), '| a | b |\n| --- | --- |\n| 甲 | 2 |\n\n后文');
    assert.equal(await focused(), '别处');
  });

  // Each step acts on the grid with keys; the table must stay inside its
  // container, every line keeping its own prefix.
  const containers = [
    ['a list item', '- 项目\n\n  | a | b |\n  |---|---|\n  | 1 | 2 |\n  | 3 | 4 |\n- 下一项', [
      '- 项目\n\n  | a | b |\n  | --- | --- |\n  | 1 | x |\n  | 3 | 4 |\n- 下一项',
      '- 项目\n\n  | 1 | x |\n  | --- | --- |\n  | 3 | 4 |\n- 下一项',
      '- 项目\n\n  | 1 |\n  | --- |\n  | 3 |\n- 下一项',
    ]],
    ['the first line of a list item', '10. | a | b |\n    |---|---|\n    | 1 | 2 |\n    | 3 | 4 |\n11. 下一项', [
      '10. | a | b |\n    | --- | --- |\n    | 1 | x |\n    | 3 | 4 |\n11. 下一项',
      '10. | 1 | x |\n    | --- | --- |\n    | 3 | 4 |\n11. 下一项',
      '10. | 1 |\n    | --- |\n    | 3 |\n11. 下一项',
    ]],
    ['a quote with a lazy last line', '> 引文\n>\n> | a | b |\n> |---|---|\n> | 1 | 2 |\n| 3 | 4 |\n\n后文', [
      '> 引文\n>\n> | a | b |\n> | --- | --- |\n> | 1 | x |\n| 3 | 4 |\n\n后文',
      '> 引文\n>\n> | 1 | x |\n> | --- | --- |\n| 3 | 4 |\n\n后文',
      '> 引文\n>\n> | 1 |\n> | --- |\n| 3 |\n\n后文',
    ]],
    ['a quote in a list item', '- > | a | b |\n  > |---|---|\n  > | 1 | 2 |\n  > | 3 | 4 |', [
      '- > | a | b |\n  > | --- | --- |\n  > | 1 | x |\n  > | 3 | 4 |',
      '- > | 1 | x |\n  > | --- | --- |\n  > | 3 | 4 |',
      '- > | 1 |\n  > | --- |\n  > | 3 |',
    ]],
  ];
  for (const [name, source, [edited, headerDeleted, columnDeleted]] of containers) {
    test(`a table in ${name} stays there through edits and deletions`, async () => {
      await scratch.page.evaluate((source) => window.mountScratch(source), source);
      await cell('第 2 行，第 2 列 2').click();
      await scratch.page.keyboard.press('F2');
      await scratch.page.keyboard.type('x');
      await scratch.page.keyboard.press('Enter');
      assert.equal(await text(), edited, 'after the edit');
      await scratch.page.keyboard.press('ArrowUp');
      await scratch.page.keyboard.press('Control+Backspace');
      assert.equal(await text(), headerDeleted, 'after deleting the header');
      assert.equal(await focused(), '第 1 行，第 2 列 x');
      await scratch.page.keyboard.press('Control+Shift+Backspace');
      assert.equal(await text(), columnDeleted, 'after deleting a column');
      assert.equal(await gridCount(), 1, 'still drawn as a grid');
    });
  }

  test('grid colours follow the theme variables', async () => {
    await scratch.page.evaluate(() => window.mountScratch('| a | b |\n|---|---|\n| 1 | 2 |'));
    // Each painted colour next to the colour its variable gives a probe.
    const colours = () => scratch.page.evaluate(() => {
      const paint = (variable) => {
        const probe = document.createElement('div');
        probe.style.background = `var(${variable})`;
        document.body.append(probe);
        const value = getComputedStyle(probe).backgroundColor;
        probe.remove();
        return value;
      };
      const root = window.scratch.parent.querySelector('.md-grid');
      const background = (selector) => getComputedStyle(root.querySelector(selector)).backgroundColor;
      return {
        header: [background('th[data-align]'), paint('--raised')],
        selected: [background('button[data-selected]'), paint('--selection')],
      };
    });
    // Without transitions, the new colours apply at once.
    await scratch.page.emulateMedia({ reducedMotion: 'reduce' });
    const light = await colours();
    await scratch.page.evaluate(() => document.documentElement.setAttribute('theme', 'dark'));
    const dark = await colours();
    await scratch.page.evaluate(() => document.documentElement.removeAttribute('theme'));
    await scratch.page.emulateMedia({ reducedMotion: null });
    for (const [theme, { header, selected }] of [['light', light], ['dark', dark]]) {
      assert.equal(header[0], header[1], `${theme} header`);
      assert.equal(selected[0], selected[1], `${theme} selected cell`);
    }
    assert.notEqual(light.header[0], dark.header[0]);
  });
});

test('the page reported no errors along the way', () => {
  assert.deepEqual(scratch.problems, []);
});
