// The command palette in the served page: its entries and when they are
// disabled, the shortcut that opens it, filtering and the keys of its field.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const served = useServedPage();

// A page on its first render: the sample "雾散之前.md" in the writing editor.
async function freshPage() {
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`);
  await opened.page.waitForSelector('#content .cm-content');
  return opened;
}

// What the open palette lists: [label, disabled, icon] per choice, or the
// text of the note shown instead.
function listed(page) {
  return page.evaluate(() => [...document.querySelectorAll('#panel[open] .command-list > *')].map((node) => (
    node.matches('button.dialog-choice')
      ? [node.textContent, node.disabled, node.querySelector('[data-icon]').dataset.icon]
      : `${node.className}: ${node.textContent}`)));
}

const paletteOpen = (page) => page.evaluate(() => document.getElementById('panel').open
  && document.getElementById('panel').className === 'command-panel');

const samples = ['雾散之前.md', '接口样例.json', '工作台配置.yaml', '试验笔记.md'];

// Every entry in order, marked disabled when it is in `disabled`.
function entries(disabled) {
  return [
    ['打开本地文件', 'folder'], ['新建文档', 'plus'], ['插件中心', 'plugin'], ['导出 PDF 或 DOCX', 'export'],
    ['下载源文件', 'download'], ['关闭文档', 'close'], ['插入附件', 'attach'], ['查找', 'search'],
    ['查找与替换', 'search'], ['工作台布局', 'layout'], ['压缩副本', 'archive'], ['打开大文件示例', 'layers'],
    ['关于 Vessa Markdown', 'file'], ...samples.map((name) => [name, 'file']),
  ].map(([label, glyph]) => [label, disabled.includes(label), glyph]);
}

const needsRecord = ['导出 PDF 或 DOCX', '下载源文件', '关闭文档', '插入附件', '查找', '查找与替换', '压缩副本'];

async function closeOnlyTab(page) {
  await page.keyboard.press('Control+K');
  await page.fill('#panel input.field', '关闭文档');
  await page.click('#panel .dialog-choice:has-text("关闭文档")');
  await page.waitForSelector('#content .editor-empty');
}

describe('command palette', () => {
  test('opens with Control+K or Command+K: title, class, focused field and every entry', async () => {
    const { page, problems } = await freshPage();
    for (const chord of ['Control+K', 'Meta+K', 'Control+k']) {
      await page.keyboard.press(chord);
      assert.equal(await paletteOpen(page), true, chord);
      assert.deepEqual(await page.evaluate(() => ({
        title: document.getElementById('dialog-title').textContent,
        field: [document.activeElement.type, document.activeElement.placeholder, document.activeElement.ariaLabel],
      })), { title: '快速打开与命令', field: ['search', '查找文件或命令', '查找文件或命令'] }, chord);
      assert.deepEqual(await listed(page), entries([]), chord);
      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('disables what needs an active record, or a Markdown one for the attachment', async () => {
    const { page, problems } = await freshPage();
    await page.click('#files .file[title="接口样例.json"]');
    await page.keyboard.press('Control+K');
    assert.deepEqual(await listed(page), entries(['插入附件']));
    await page.keyboard.press('Escape');

    await page.click('#tabs .tab-close[aria-label="关闭 接口样例.json"]');
    await closeOnlyTab(page);
    await page.keyboard.press('Control+K');
    assert.deepEqual(await listed(page), entries(needsRecord));
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('does nothing while a dialog is open', async () => {
    const { page, problems } = await freshPage();
    await page.click('#toolbar-menu summary');
    await page.click('#about-button');
    await page.locator('#panel[open]').waitFor();
    await page.keyboard.press('Control+K');
    assert.deepEqual(await page.evaluate(() => ({
      title: document.getElementById('dialog-title').textContent,
      lists: document.querySelectorAll('.command-list').length,
    })), { title: 'Vessa Markdown', lists: 0 });
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('filters on every input, trimmed and in any case', async () => {
    const { page, problems } = await freshPage();
    await page.click('#quick-open');
    const cases = [
      ['md', [['雾散之前.md', false, 'file'], ['试验笔记.md', false, 'file']]],
      ['  MD ', [['雾散之前.md', false, 'file'], ['试验笔记.md', false, 'file']]],
      ['替换', [['查找与替换', false, 'search']]],
      ['pdf', [['导出 PDF 或 DOCX', false, 'export']]],
      ['没有这个', ['empty: 没有匹配的文件或命令']],
      ['', entries([])],
    ];
    for (const [query, expected] of cases) {
      await page.fill('#panel input.field', query);
      assert.deepEqual(await listed(page), expected, JSON.stringify(query));
    }
    // Escape in a field with text closes the palette rather than only clearing the field.
    await page.fill('#panel input.field', 'md');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    assert.deepEqual(problems, []);
    await page.close();
  });

  // With no tab, "d" lists the disabled export entry first; "关于 Vessa
  // Markdown" is the first that can run.
  test('Enter runs the first enabled result, ArrowDown focuses it', async () => {
    const { page, problems } = await freshPage();
    await closeOnlyTab(page);
    await page.keyboard.press('Control+K');
    await page.fill('#panel input.field', 'd');
    assert.deepEqual((await listed(page)).slice(0, 2), [['导出 PDF 或 DOCX', true, 'export'], ['关于 Vessa Markdown', false, 'file']]);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '关于 Vessa Markdown');

    await page.focus('#panel input.field');
    await page.keyboard.press('Enter');
    assert.deepEqual(await page.evaluate(() => ({
      open: document.getElementById('panel').open,
      title: document.getElementById('dialog-title').textContent,
      body: document.getElementById('dialog-body').textContent,
    })), { open: true, title: 'Vessa Markdown', body: '本地 Markdown 写作原型' });
    await page.keyboard.press('Escape');

    // Nothing enabled matches: Enter does nothing and the palette stays.
    await page.keyboard.press('Control+K');
    await page.fill('#panel input.field', '压缩');
    await page.keyboard.press('Enter');
    assert.equal(await paletteOpen(page), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('choosing a record opens it; the palette closes first', async () => {
    const { page, problems } = await freshPage();
    await page.keyboard.press('Control+K');
    await page.fill('#panel input.field', '试验');
    await page.click('#panel .dialog-choice:has-text("试验笔记.md")');
    await page.waitForFunction(() => document.getElementById('filename').title === '试验笔记.md');
    assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the layout and about entries open their dialogs', async () => {
    const { page, problems } = await freshPage();
    for (const [label, title] of [['工作台布局', '工作台布局'], ['关于 Vessa Markdown', 'Vessa Markdown']]) {
      await page.keyboard.press('Control+K');
      await page.fill('#panel input.field', label);
      await page.keyboard.press('Enter');
      assert.deepEqual(await page.evaluate(() => [
        document.getElementById('panel').open, document.getElementById('dialog-title').textContent,
        document.getElementById('panel').className,
      ]), [true, title, ''], label);
      await page.keyboard.press('Escape');
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
});
