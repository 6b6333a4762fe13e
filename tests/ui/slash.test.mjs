// The slash menu and the table size chooser in the served page, driven with
// real keys and clicks in the shell's writing editor.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const allCommands = ['高亮块', '插入图片', '插入表格', '插入公式'];

// The one open tab of the browser: a tab that a failed test left open would
// keep the workspace from this one.
async function freshPage(served, viewport) {
  for (const left of served.browser.context.pages()) {
    if (left.url() !== 'about:blank') await left.close();
  }
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`, { viewport });
  await opened.page.waitForSelector('#content .cm-content');
  return opened;
}

// A new empty draft in the writing editor, holding `marked` without its "|",
// with the focused cursor where the "|" was.
async function draft(page, marked = '|') {
  await page.evaluate(({ text, cursor }) => {
    // The button may sit in a closed drawer on a narrow window.
    document.getElementById('new-button').click();
    const editor = document.querySelector('#content .cm-content').cmTile.root.view;
    editor.dispatch({ changes: { from: 0, insert: text }, selection: { anchor: cursor } });
    editor.focus();
  }, { text: marked.replace('|', ''), cursor: marked.indexOf('|') });
}

// The menu updates in an animation frame after the key; the frame after the
// next has certainly run it.
const settled = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(resolve));
}));

// What the menu shows: null while hidden, else the labels and the selected one.
async function menu(page) {
  await settled(page);
  return page.evaluate(() => {
    const node = document.getElementById('slash-menu');
    if (node.hidden) return null;
    const options = [...node.children];
    return {
      labels: options.map((option) => option.textContent),
      selected: options.filter((option) => option.getAttribute('aria-selected') === 'true').map((option) => option.textContent),
    };
  });
}

const labels = async (page) => (await menu(page))?.labels ?? null;

// The editor's text with "|" at the cursor, or "[" and "]" around a selection.
function marked(page) {
  return page.evaluate(() => {
    const { state } = document.querySelector('#content .cm-content').cmTile.root.view;
    const { from, to } = state.selection.main;
    const text = state.doc.toString();
    if (from === to) return `${text.slice(0, from)}|${text.slice(to)}`;
    return `${text.slice(0, from)}[${text.slice(from, to)}]${text.slice(to)}`;
  });
}

const editorFocused = (page) => page.evaluate(() => document.activeElement.matches('#content .cm-content'));
const panelOpen = (page) => page.evaluate(() => document.getElementById('panel').open);

describe('when the menu opens and what it offers', () => {
  const served = useServedPage();

  test('a slash at the line start or after a blank opens it, filtered by the query', async () => {
    const { page, problems } = await freshPage(served);
    const cases = [
      ['|', '/', allCommands],
      ['文字 |', '/', allCommands],
      ['文字\t|', '/', allCommands],
      ['文字\u3000|', '/', allCommands],
      ['首行\n|', '/', allCommands],
      ['|', '／', allCommands],
      ['文字|', '/', null],
      ['a|', '/', null],
      ['|', '/tab', ['插入表格']],
      ['|', '/TABLE', ['插入表格']],
      ['|', '/g', allCommands],
      ['|', '/公式', ['插入公式']],
      ['|', '/高亮', ['高亮块']],
      ['|', '／tupian', ['插入图片']],
      ['|', '/zzz', null],
      ['|', `/${'g'.repeat(25)}`, null],
      ['`a |`', '/', null],
      ['```\n|\n```', '/', null],
      ['    |', '/', null],
    ];
    for (const [before, typed, expected] of cases) {
      await draft(page, before);
      await page.keyboard.type(typed);
      assert.deepEqual(await labels(page), expected, `${JSON.stringify(before)} + ${JSON.stringify(typed)}`);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('entries are options with icons that stay out of the tab order', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/');
    await settled(page);
    const options = await page.evaluate(() => [...document.getElementById('slash-menu').children].map((option) => [
      option.localName, option.getAttribute('role'), option.tabIndex, option.querySelector('[data-icon]').dataset.icon,
      option.querySelector('svg') !== null, option.getAttribute('aria-selected'),
    ]));
    assert.deepEqual(options, [
      ['button', 'option', -1, 'highlight', true, 'true'],
      ['button', 'option', -1, 'image', true, 'false'],
      ['button', 'option', -1, 'table', true, 'false'],
      ['button', 'option', -1, 'code', true, 'false'],
    ]);
    await page.close();
  });

  test('a query that stops matching hides the menu and one that matches again brings it back', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/bx');
    assert.equal(await labels(page), null);
    await page.keyboard.press('Backspace');
    assert.deepEqual(await labels(page), ['插入表格']);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    assert.equal(await labels(page), null);
    await page.close();
  });

  test('Escape dismisses the menu for its query; one more character shows it again, filtered', async () => {
    const { page } = await freshPage(served);
    await draft(page, '段落 |');
    await page.keyboard.type('/');
    assert.deepEqual(await labels(page), allCommands);
    await page.keyboard.press('Escape');
    assert.equal(await labels(page), null);
    assert.equal(await marked(page), '段落 /|');
    await page.keyboard.type('b');
    assert.deepEqual(await labels(page), ['插入表格']);
    // Back at the dismissed query, the menu stays away.
    await page.keyboard.press('Backspace');
    assert.equal(await labels(page), null);
    await page.close();
  });

  test('the menu never shows in the source editor or the line window', async () => {
    const { page, problems } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/');
    assert.deepEqual(await labels(page), allCommands);
    await page.click('#modes [data-mode="source"]');
    assert.equal(await labels(page), null);
    await page.click('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\n/');
    assert.equal(await labels(page), null);

    await page.click('#quick-open');
    await page.click('#dialog-body .dialog-choice:has-text("打开大文件示例")');
    await page.waitForSelector('textarea#source');
    await page.click('textarea#source');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('/');
    assert.equal(await labels(page), null);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('choosing and applying a command', () => {
  const served = useServedPage();

  test('arrow keys move the selection with wrap-around and leave the text alone', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/');
    const steps = [
      ['ArrowUp', '插入公式'],
      ['ArrowDown', '高亮块'],
      ['ArrowDown', '插入图片'],
      ['ArrowDown', '插入表格'],
      ['ArrowUp', '插入图片'],
    ];
    for (const [key, selected] of steps) {
      await page.keyboard.press(key);
      assert.deepEqual((await menu(page)).selected, [selected], key);
    }
    assert.equal(await marked(page), '/|');
    await page.close();
  });

  test('an arrow key that comes before the frame after the slash still moves the selection', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.evaluate(() => {
      const content = document.querySelector('#content .cm-content');
      const editor = content.cmTile.root.view;
      editor.dispatch({ changes: { from: 0, insert: '/' }, selection: { anchor: 1 }, userEvent: 'input.type' });
      content.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }));
    });
    assert.deepEqual((await menu(page)).selected, ['插入图片']);
    assert.equal(await marked(page), '/|');
    await page.close();
  });

  test('a changed query starts the selection at its first entry again', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.type('g');
    assert.deepEqual((await menu(page)).selected, ['高亮块']);
    await page.close();
  });

  test('highlight and formula replace the query and select their placeholder', async () => {
    const { page, problems } = await freshPage(served);
    const cases = [
      ['|', '/高亮', '::: highlight amber\n[写下重点]\n:::\n\n'],
      ['首行\n|', '/gaoliang', '首行\n\n\n::: highlight amber\n[写下重点]\n:::\n\n'],
      ['段落 |', '/', '段落 \n\n::: highlight amber\n[写下重点]\n:::\n\n'],
      ['|', '/公式', '$$\n[E = mc^2]\n$$'],
      ['前文\n|\n后文', '/math', '前文\n\n\n$$\n[E = mc^2]\n$$\n后文'],
    ];
    for (const [before, typed, expected] of cases) {
      await draft(page, before);
      await page.keyboard.type(typed);
      await menu(page);
      await page.keyboard.press('Enter');
      assert.equal(await marked(page), expected, `${before} + ${typed}`);
      assert.equal(await labels(page), null);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('typing replaces the selected placeholder', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/高亮');
    await menu(page);
    await page.keyboard.press('Enter');
    await page.keyboard.type('重点');
    assert.equal(await marked(page), '::: highlight amber\n重点|\n:::\n\n');
    await page.close();
  });

  test('Enter right after a change applies to the query as it is now', async () => {
    const { page, problems } = await freshPage(served);
    await draft(page, '段落 |');
    await page.keyboard.type('/x');
    assert.deepEqual(await labels(page), ['插入公式']);
    // The change and the key in one task: no frame runs between them.
    await page.evaluate(() => {
      const editor = document.querySelector('#content .cm-content').cmTile.root.view;
      editor.dispatch({ changes: { from: 4, to: 5 } });
      editor.contentDOM.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    assert.equal(await marked(page), '段落 \n\n::: highlight amber\n[写下重点]\n:::\n\n');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a click applies an entry and the editor keeps the focus', async () => {
    const { page } = await freshPage(served);
    await draft(page, '段落 |');
    await page.keyboard.type('/');
    await menu(page);
    // Pressing the entry leaves the focus, and so the query, in the editor.
    await page.hover('#slash-menu [role="option"]:has-text("插入公式")');
    await page.mouse.down();
    assert.equal(await editorFocused(page), true);
    assert.deepEqual(await labels(page), allCommands);
    await page.mouse.up();
    assert.equal(await marked(page), '段落 \n\n$$\n[E = mc^2]\n$$');
    assert.equal(await editorFocused(page), true);
    assert.equal(await labels(page), null);
    await page.close();
  });

  test('the image command hides the menu and leaves the query for the attachment flow', async () => {
    const { page, problems } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/tupian');
    assert.deepEqual(await labels(page), ['插入图片']);
    await page.keyboard.press('Enter');
    assert.equal(await page.isHidden('#slash-menu'), true);
    assert.equal(await marked(page), '/tupian|');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('placing the menu', () => {
  const served = useServedPage();

  // The menu's box and the cursor's rectangle, in window pixels.
  function geometry(page) {
    return page.evaluate(() => {
      const editor = document.querySelector('#content .cm-content').cmTile.root.view;
      const cursor = editor.coordsAtPos(editor.state.selection.main.head);
      const box = document.getElementById('slash-menu').getBoundingClientRect();
      return {
        menu: { left: box.left, right: box.right, top: box.top, bottom: box.bottom },
        cursor: { left: cursor.left, top: cursor.top, bottom: cursor.bottom },
        window: { width: innerWidth, height: innerHeight },
      };
    });
  }

  test('opens below the cursor, and above it near the bottom of the window', async () => {
    const { page } = await freshPage(served);
    await draft(page);
    await page.keyboard.type('/');
    await menu(page);
    const below = await geometry(page);
    assert.equal(below.menu.top, below.cursor.bottom + 7);
    assert.equal(below.menu.left, below.cursor.left);

    await draft(page, `${'行\n'.repeat(60)}|`);
    await page.keyboard.type('/');
    await menu(page);
    const above = await geometry(page);
    assert.ok(above.cursor.bottom + 7 + (above.menu.bottom - above.menu.top) > above.window.height - 7);
    assert.equal(above.menu.bottom, above.cursor.top - 7);
    await page.close();
  });

  test('follows the cursor when the editor scrolls', async () => {
    const { page } = await freshPage(served);
    await draft(page, `|${'\n行'.repeat(60)}`);
    await page.keyboard.type('/');
    await menu(page);
    const before = await geometry(page);
    await page.evaluate(() => { document.querySelector('#content .cm-scroller').scrollTop += 60; });
    await menu(page);
    const after = await geometry(page);
    assert.equal(after.cursor.top, before.cursor.top - 60);
    assert.equal(after.menu.top, after.cursor.bottom + 7);
    await page.close();
  });

  test('keeps an 8-pixel margin at the right and top edges of the window', async () => {
    const { page } = await freshPage(served, { width: 400, height: 220 });
    // The longest run of "x" that fits on the first screen line, less a few
    // for the blank and the slash: the cursor ends near the right edge.
    const fits = await page.evaluate(async () => {
      document.getElementById('new-button').click();
      const editor = document.querySelector('#content .cm-content').cmTile.root.view;
      editor.dispatch({ changes: { from: 0, insert: 'x'.repeat(200) } });
      const top = editor.coordsAtPos(0).top;
      let end = 1;
      while (editor.coordsAtPos(end + 1, -1).top === top) end += 1;
      return end;
    });
    await draft(page, `${'x'.repeat(fits - 4)} |`);
    await page.keyboard.type('/');
    await menu(page);
    const { menu: box, cursor, window } = await geometry(page);
    assert.ok(cursor.left > window.width - 8 - (box.right - box.left), 'the cursor is close to the right edge');
    assert.equal(box.right, window.width - 8);
    assert.ok(cursor.top - 7 - (box.bottom - box.top) < 8, 'no room above the cursor either');
    assert.equal(box.top, 8);
    await page.close();
  });
});

describe('table size chooser', () => {
  const served = useServedPage();

  // Opens the chooser through the menu for a draft holding `before`.
  async function openChooser(page, before = '|') {
    await draft(page, before);
    await page.keyboard.type('/tab');
    await menu(page);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#panel[open] .table-size-form');
  }

  function chooser(page) {
    return page.evaluate(() => {
      const panel = document.getElementById('panel');
      const fields = [...panel.querySelectorAll('.table-dimension')].map((label) => {
        const input = label.querySelector('input');
        return [label.textContent, input.type, input.value, input.min, input.max, input.required];
      });
      const preview = panel.querySelector('.table-size-preview');
      return {
        title: document.getElementById('dialog-title').textContent,
        className: panel.className,
        fields,
        focused: document.activeElement.closest('.table-dimension')?.textContent ?? null,
        previewHidden: preview.getAttribute('aria-hidden'),
        buttons: [...panel.querySelectorAll('.dialog-actions button')].map((button) => [button.textContent, button.type, button.disabled]),
      };
    });
  }

  // The preview as rows of "H" (header cells) and "." (body cells).
  function preview(page) {
    return page.evaluate(() => [...document.querySelectorAll('.table-size-preview > *')]
      .map((row) => [...row.children].map((cell) => (cell.classList.contains('table-size-head') ? 'H' : '.')).join('')));
  }

  async function setSize(page, rows, columns) {
    await page.fill('.table-dimension:has-text("行数") input', String(rows));
    await page.fill('.table-dimension:has-text("列数") input', String(columns));
  }

  test('opens with a 3 × 3 size, the rows field focused and a preview', async () => {
    const { page, problems } = await freshPage(served);
    await openChooser(page);
    assert.deepEqual(await chooser(page), {
      title: '插入表格',
      className: 'table-size-panel',
      fields: [['行数（含表头）', 'number', '3', '1', '50', true], ['列数', 'number', '3', '1', '20', true]],
      focused: '行数（含表头）',
      previewHidden: 'true',
      buttons: [['取消', 'button', false], ['插入表格', 'submit', false]],
    });
    assert.deepEqual(await preview(page), ['HHH', '...', '...']);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the button and the preview follow the size the table model accepts', async () => {
    const { page } = await freshPage(served);
    await openChooser(page);
    const cases = [
      [3, 2, true, ['HH', '..', '..']],
      [1, 1, true, ['H']],
      [20, 20, true, ['HHHHHHHHHHHH', ...Array(5).fill('............')]],
      [50, 8, true, ['HHHHHHHH', ...Array(5).fill('........')]],
      [21, 20, false, []],
      [50, 9, false, []],
      [0, 3, false, []],
      [3, 21, false, []],
      [2.5, 3, false, []],
      ['', 3, false, []],
      [3, '', false, []],
    ];
    for (const [rows, columns, enabled, cells] of cases) {
      await setSize(page, rows, columns);
      const submit = await page.isEnabled('.table-size-form button[type="submit"]');
      assert.deepEqual([submit, await preview(page)], [enabled, cells], `${rows} × ${columns}`);
    }
    await page.close();
  });

  test('inserting writes the table text and the editor shows it as a grid', async () => {
    const { page, problems } = await freshPage(served);
    const table = '| 列 1 | 列 2 |\n| --- | --- |\n|  |  |\n|  |  |';
    const cases = [
      ['|', `${table}\n\n|`],
      ['前文\n|', `前文\n\n\n${table}\n\n|`],
    ];
    for (const [before, expected] of cases) {
      await openChooser(page, before);
      await setSize(page, 3, 2);
      await page.click('.table-size-form button[type="submit"]');
      assert.equal(await panelOpen(page), false);
      assert.equal(await marked(page), expected);
      assert.equal(await editorFocused(page), true);
      await page.waitForSelector('#content .md-grid');
      assert.equal(await page.locator('#content .md-grid tbody tr').count(), 2);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('Enter in a field inserts too, without navigating', async () => {
    const { page, problems } = await freshPage(served);
    const address = page.url();
    await openChooser(page);
    await page.keyboard.press('Enter');
    assert.equal(await panelOpen(page), false);
    assert.match(await marked(page), /^\| 列 1 \| 列 2 \| 列 3 \|\n/);
    assert.equal(page.url(), address);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('cancelling returns the focus with the text unchanged, and the menu shows again', async () => {
    const { page } = await freshPage(served);
    for (const cancel of [() => page.click('.dialog-actions button:has-text("取消")'), () => page.keyboard.press('Escape')]) {
      await openChooser(page, '段落 |');
      await cancel();
      assert.equal(await panelOpen(page), false);
      assert.equal(await editorFocused(page), true);
      assert.equal(await marked(page), '段落 /tab|');
      // The menu comes back in a frame after the dialog has closed.
      await page.waitForSelector('#slash-menu:not([hidden])');
      assert.deepEqual(await labels(page), ['插入表格']);
    }
    await page.close();
  });

  test('a text change while the chooser is open blocks the insertion', async () => {
    const { page } = await freshPage(served);
    await openChooser(page, '段落 |');
    await page.evaluate(() => {
      const editor = document.querySelector('#content .cm-content').cmTile.root.view;
      editor.dispatch({ changes: { from: 0, insert: '新' } });
    });
    await page.click('.table-size-form button[type="submit"]');
    assert.equal(await panelOpen(page), true);
    assert.equal(await page.evaluate(() => document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString()), '新段落 /tab');
    await page.close();
  });
});

describe('menu and chooser styles', () => {
  const served = useServedPage();

  test('both follow the theme colours', async () => {
    const { page } = await freshPage(served);
    // Colours are read at rest, not halfway through a transition.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const look = () => page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const box = (selector) => document.querySelector(selector).getBoundingClientRect();
      return {
        menu: [style('#slash-menu').position, style('#slash-menu').backgroundColor, style('#slash-menu').borderTopLeftRadius],
        selected: style('#slash-menu [aria-selected="true"]').backgroundColor,
        option: [style('#slash-menu [role="option"]').fontSize, box('#slash-menu [role="option"]').height >= 30],
        minWidth: style('#slash-menu').minWidth,
      };
    });
    await draft(page);
    await page.keyboard.type('/');
    await menu(page);
    assert.deepEqual(await look(), {
      menu: ['fixed', 'rgb(248, 246, 242)', '10px'],
      selected: 'rgb(239, 237, 232)',
      option: ['13px', true],
      minWidth: '155px',
    });
    await page.evaluate(() => document.documentElement.setAttribute('theme', 'dark'));
    assert.deepEqual(await look(), {
      menu: ['fixed', 'rgb(30, 30, 32)', '10px'],
      selected: 'rgb(41, 41, 44)',
      option: ['13px', true],
      minWidth: '155px',
    });

    await page.keyboard.type('tab');
    await menu(page);
    await page.keyboard.press('Enter');
    await page.waitForSelector('#panel[open] .table-size-form');
    const chooser = () => page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const head = document.querySelector('.table-size-head');
      const body = document.querySelector('.table-size-preview > :nth-child(2) > span');
      return {
        width: document.getElementById('panel').getBoundingClientRect().width,
        field: [style('.table-dimension input').backgroundColor, style('.table-dimension input').fontSize,
          style('.table-dimension input').fontFamily.includes('monospace')],
        cells: [getComputedStyle(head).backgroundColor, getComputedStyle(body).backgroundColor, head.getBoundingClientRect().height],
        gap: body.getBoundingClientRect().top - head.getBoundingClientRect().bottom,
        side: document.querySelectorAll('.table-dimension')[1].getBoundingClientRect().top
          === document.querySelectorAll('.table-dimension')[0].getBoundingClientRect().top,
      };
    });
    assert.deepEqual(await chooser(), {
      width: 326,
      field: ['rgb(41, 41, 44)', '13px', true],
      cells: ['rgb(53, 66, 77)', 'rgb(41, 41, 44)', 8],
      gap: 2,
      side: true,
    });
    await page.evaluate(() => document.documentElement.setAttribute('theme', 'light'));
    assert.deepEqual((await chooser()).cells, ['rgb(224, 231, 237)', 'rgb(239, 237, 232)', 8]);
    await page.close();
  });
});
