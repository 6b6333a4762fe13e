// The line window on the generated large example: the window's range for every
// kind of jump, editing a window, and the example record itself.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const lastLine = 120001; // the example ends with a line break
const row = (n) => `${String(n).padStart(6, '0')}  Vessa local indexing sample · viewport ${(n - 1) % 64}`;
const rows = (first, last) => Array.from({ length: last - first + 1 }, (_, index) => (first + index > 120000 ? '' : row(first + index)));
const grouped = new Intl.NumberFormat('zh-CN');
const info = (first, last) => `大文件模式 · 第 ${grouped.format(first)}–${grouped.format(last)} 行`;

const served = useServedPage();

async function openExample(page) {
  await page.click('#quick-open');
  await page.click('#panel .dialog-choice:has-text("打开大文件示例")');
  await page.waitForSelector('#content textarea#source');
}

async function freshExample() {
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`);
  await opened.page.waitForSelector('#content .cm-content');
  await openExample(opened.page);
  return opened;
}

function windowState(page) {
  return page.evaluate(() => ({
    info: document.querySelector('.large-bar .large-info').textContent,
    field: document.querySelector('.large-bar .field').value,
    lines: document.getElementById('source').value.split('\n'),
  }));
}

async function assertWindow(page, first, last, message) {
  const state = await windowState(page);
  assert.equal(state.info, info(first, last), message);
  assert.equal(state.field, String(first), message);
  assert.deepEqual(state.lines, rows(first, last), message);
}

const press = (page, label) => page.click(`.large-bar button:has-text("${label}")`);

async function jump(page, value) {
  await page.fill('.large-bar .field', value);
  await press(page, '跳转');
}

describe('the large example', () => {
  test('opens in the line window, with the view switch off and the status marking it large', async () => {
    const { page, problems } = await freshExample();
    const pane = await page.evaluate(() => {
      const text = document.getElementById('source');
      const field = document.querySelector('.large-bar .field');
      return {
        pane: [...document.getElementById('content').children].map((node) => node.className),
        bar: [...document.querySelector('.source-pane > .large-bar').children].map((node) => node.textContent || node.tagName),
        text: [text.tagName, text.spellcheck, text.getAttribute('wrap'), text.getAttribute('aria-label')],
        field: [field.type, field.min, field.step, field.getAttribute('aria-label')],
      };
    });
    assert.deepEqual(pane, {
      pane: ['source-pane'],
      bar: [info(1, 240), '上一段', '下一段', 'INPUT', '跳转'],
      text: ['TEXTAREA', false, 'off', '编辑当前行窗口'],
      field: ['number', '1', '1', '跳转到行'],
    });
    await assertWindow(page, 1, 240);
    const modes = await page.evaluate(() => {
      const node = document.getElementById('modes');
      return [node.dataset.selection, [...node.querySelectorAll('button')].map((choice) => choice.disabled)];
    });
    assert.deepEqual(modes, ['source', [true, true, true]]);
    assert.equal(await page.isDisabled('#insert-button'), true);
    assert.equal(await page.textContent('#status'), '纯文本 · LF · UTF-8 · 大文件模式');
    assert.equal(await page.textContent('#filename'), '大文件示例.txt');

    // The switch stays off under clicks too.
    await page.evaluate(() => document.querySelector('#modes [data-mode="write"]').click());
    assert.equal(await page.locator('#content textarea#source').count(), 1);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('rows count the viewport from 0 to 63 and start again', async () => {
    const { page, problems } = await freshExample();
    const { lines } = await windowState(page);
    assert.equal(lines[0], '000001  Vessa local indexing sample · viewport 0');
    assert.match(lines[63], /^000064 .* 63$/);
    assert.match(lines[64], /^000065 .* 0$/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('opening it twice gives one record and keeps its window', async () => {
    const { page, problems } = await freshExample();
    await jump(page, '5000');
    await page.click('#files .file[title="雾散之前.md"]');
    await page.waitForSelector('#content .cm-content');
    await openExample(page);
    assert.equal(await page.locator('#files .file[title="大文件示例.txt"]').count(), 1);
    assert.equal(await page.locator('.tab-name[title="大文件示例.txt"]').count(), 1);
    await assertWindow(page, 5000, 5239);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('jumps', () => {
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = await freshExample());
  });

  after(async () => {
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the requested line is rounded down, made at least 1 and clamped to the last line', async () => {
    const cases = [
      ['0', 1, 240],
      ['-5', 1, 240],
      ['', 1, 240],
      ['2.7', 2, 241],
      ['119762', 119762, lastLine],
      ['119761', 119761, 120000],
      [String(lastLine), lastLine, lastLine],
      ['999999', lastLine, lastLine],
    ];
    for (const [value, first, last] of cases) {
      await jump(page, '7');
      await jump(page, value);
      await assertWindow(page, first, last, `jump to ${JSON.stringify(value)}`);
    }
  });

  test('Enter in the line field jumps', async () => {
    await page.fill('.large-bar .field', '1234');
    await page.press('.large-bar .field', 'Enter');
    await assertWindow(page, 1234, 1473);
  });

  test('"上一段" stops at line 1 and "下一段" at the last line alone', async () => {
    await jump(page, '1');
    await press(page, '上一段');
    await assertWindow(page, 1, 240);
    await press(page, '下一段');
    await assertWindow(page, 241, 480);
    await press(page, '上一段');
    await assertWindow(page, 1, 240);

    await jump(page, '119900');
    await assertWindow(page, 119900, lastLine);
    await press(page, '下一段');
    await assertWindow(page, lastLine, lastLine);
    await press(page, '下一段');
    await assertWindow(page, lastLine, lastLine);
    await press(page, '上一段');
    await assertWindow(page, lastLine - 240, lastLine - 1);
  });

  test('a jump shows the window from its top', async () => {
    await jump(page, '1');
    await page.$eval('#source', (node) => { node.scrollTop = 900; });
    await press(page, '下一段');
    assert.equal(await page.$eval('#source', (node) => node.scrollTop), 0);
  });
});

describe('editing a window', () => {
  test('the first keystroke marks the record changed', async () => {
    const { page, problems } = await freshExample();
    await page.focus('#source');
    await page.keyboard.press('Home');
    await page.keyboard.type('X');
    assert.equal(await page.textContent('#status'), '纯文本 · LF · 有编辑 · 大文件模式');
    assert.equal(await page.isVisible('#dirty'), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('edits are spliced into the whole text in place of the window', async () => {
    const { page, problems } = await freshExample();
    await jump(page, '241');
    await page.focus('#source');
    // Join the window's first two lines and add one at its end.
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('End');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\n新行');

    await press(page, '上一段');
    await assertWindow(page, 1, 240, 'the window before is untouched');
    await press(page, '下一段');
    assert.deepEqual((await windowState(page)).lines, [`${row(241)}${row(242)}`, ...rows(243, 480), '新行']);
    // One line joined, one added: the lines after the window keep their numbers.
    await press(page, '下一段');
    await assertWindow(page, 481, 720, 'the window after is untouched');
    assert.deepEqual(problems, []);
    await page.close();
  });
});
