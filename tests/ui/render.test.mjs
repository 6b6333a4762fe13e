// The render pipeline in the served page: what the content area holds for each
// record and view mode, editor states across tab and mode switches, the delayed
// preview, the empty state, columns and drawers, toolbar fading and the scroll shadow.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const served = useServedPage();

// A page on its first render: the sample "雾散之前.md" in the writing editor.
async function freshPage(viewport) {
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`, { viewport });
  await opened.page.waitForSelector('#content .cm-content');
  return opened;
}

// The whole text of the editor in the content area. The editor draws only the
// lines near its viewport, so this asks the editor itself.
function editorText(page) {
  return page.evaluate(() => document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString());
}

async function importFile(page, name, text) {
  await page.setInputFiles('#file-input', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForFunction((label) => document.getElementById('filename').textContent === label, name);
}

const openFromList = (page, name) => page.click(`#files .file[title="${name}"]`);
const openTab = (page, name) => page.click(`.tab-name[title="${name}"]`);
const chooseMode = (page, mode) => page.click(`#modes [data-mode="${mode}"]`);
// CodeMirror starts a new undo step only after a pause in typing.
const pause = (page) => page.waitForTimeout(600);

function contentShape(page) {
  return page.evaluate(() => {
    const content = document.getElementById('content');
    return {
      children: [...content.children].map((node) => node.className),
      split: content.classList.contains('is-split'),
      structured: content.classList.contains('is-structured'),
      editors: content.querySelectorAll('.cm-editor').length,
    };
  });
}

function modeSwitch(page) {
  return page.evaluate(() => {
    const modes = document.getElementById('modes');
    return {
      selection: modes.dataset.selection,
      buttons: [...modes.querySelectorAll('button')].map((node) => [
        node.dataset.mode, node.textContent, node.disabled, node.getAttribute('aria-pressed'),
      ]),
    };
  });
}

describe('content for each record and mode', () => {
  test('a Markdown record in "write" mode gets the writing editor and the "写作" switch', async () => {
    const { page, problems } = await freshPage();
    assert.deepEqual(await contentShape(page), { children: ['writing-pane'], split: false, structured: false, editors: 1 });
    assert.deepEqual(await modeSwitch(page), {
      selection: 'write',
      buttons: [['write', '写作', false, 'true'], ['source', '源码', false, 'false'], ['split', '分栏', false, 'false']],
    });
    assert.equal(await page.isEnabled('#insert-button'), true);
    assert.equal(await page.isHidden('#structured-tools'), true);
    assert.match(await editorText(page), /^# 雾散之前\n/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a ".txt" record in "write" mode is a read-only preview behind a "预览" switch', async () => {
    const { page, problems } = await freshPage();
    await importFile(page, 'notes.txt', '第一行\n第二行');
    await chooseMode(page, 'write');
    assert.deepEqual(await contentShape(page), { children: ['paper-scroll'], split: false, structured: false, editors: 0 });
    await page.waitForSelector('.paper-scroll .paper pre');
    assert.equal(await page.textContent('.paper-scroll pre'), '第一行\n第二行');
    assert.equal(await page.locator('#content [contenteditable="true"], #content textarea').count(), 0);
    const { selection, buttons } = await modeSwitch(page);
    assert.equal(selection, 'write');
    assert.deepEqual(buttons[0], ['write', '预览', false, 'true']);
    assert.equal(await page.isDisabled('#insert-button'), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a JSON record in "write" mode is a source editor with a hidden diagnostic and no colouring', async () => {
    const { page, problems } = await freshPage();
    await openFromList(page, '接口样例.json');
    await chooseMode(page, 'write');
    assert.deepEqual(await contentShape(page), {
      children: ['source-pane structured-editor'], split: false, structured: true, editors: 1,
    });
    const diagnostic = page.locator('.structured-editor > p.format-diagnostic.editable-diagnostic');
    assert.equal(await diagnostic.getAttribute('aria-live'), 'polite');
    await page.focus('#content .cm-content');
    await page.keyboard.type('{');
    await page.waitForTimeout(500);
    assert.equal(await diagnostic.isHidden(), true);
    assert.equal(await page.locator('#content .cm-content [class*="code-"]').count(), 0);
    // The formatter is not installed: the format action stays off, copying stays on.
    const actions = await page.$$eval('#structured-tools .structured-actions > button', (nodes) =>
      nodes.map((node) => [node.textContent, node.title, node.disabled, node.querySelector('[data-icon]')?.dataset.icon]));
    assert.deepEqual(actions, [
      ['格式化', '格式化源码 · Ctrl+Shift+F', true, 'format'],
      ['复制全文', '复制当前完整源码', false, 'copy'],
    ]);
    assert.equal((await modeSwitch(page)).buttons[0][1], '预览');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('"split" puts the preview after the source editor; "source" shows the editor alone', async () => {
    const { page, problems } = await freshPage();
    await chooseMode(page, 'split');
    assert.deepEqual(await contentShape(page), {
      children: ['source-pane', 'paper-scroll'], split: true, structured: false, editors: 1,
    });
    await openFromList(page, '工作台配置.yaml');
    assert.deepEqual(await contentShape(page), {
      children: ['source-pane', 'paper-scroll'], split: true, structured: true, editors: 1,
    });
    await page.waitForSelector('.paper-scroll .paper.structured-paper pre');
    assert.match(await page.textContent('.paper-scroll pre'), /^# Vessa Markdown 工作台设置\n/);
    await chooseMode(page, 'source');
    assert.deepEqual(await contentShape(page), { children: ['source-pane'], split: false, structured: true, editors: 1 });
    assert.equal(await page.isVisible('#structured-tools'), true);
    await openTab(page, '雾散之前.md');
    assert.equal(await page.isHidden('#structured-tools'), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the plain preview shows the first 24,000 characters and says so', async () => {
    const { page, problems } = await freshPage();
    await importFile(page, 'long.txt', `${'甲'.repeat(24000)}乙`);
    await chooseMode(page, 'write');
    await page.waitForSelector('.paper-scroll .paper p.empty');
    assert.equal(await page.$eval('.paper-scroll pre', (node) => node.textContent), '甲'.repeat(24000));
    assert.equal(await page.textContent('.paper-scroll p.empty'), '预览显示前 24,000 个字符。');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('editor states across switches', () => {
  // The line at the top edge of the writing editor and how far the edge is into it.
  const topLine = (page) => page.$eval('#content .cm-scroller', (scroller) => {
    const edge = scroller.getBoundingClientRect().top + 1;
    const line = [...scroller.querySelectorAll('.cm-line')].find((node) => {
      const box = node.getBoundingClientRect();
      return box.top <= edge && box.bottom > edge;
    });
    return line && { text: line.textContent, into: edge - line.getBoundingClientRect().top };
  });

  test('tab switch and back restores the writing editor\'s cursor, undo history and the line at the top', async () => {
    const { page, problems } = await freshPage();
    const lines = Array.from({ length: 120 }, (_, index) => `第 ${index + 1} 段。`).join('\n');
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(`\n${lines}`);
    await pause(page);
    await page.keyboard.type('甲');
    await page.$eval('#content .cm-scroller', async (node) => {
      node.scrollTop = 2000;
      for (let frame = 0; frame < 3; frame += 1) await new Promise(requestAnimationFrame);
    });
    const top = await topLine(page);
    assert.match(top.text, /^第 \d+ 段。$/);
    const before = await editorText(page);

    // Every way back lands on the same line (the first within the pixel the
    // scroller snaps to, then exactly): no drift from switch to switch.
    let back = null;
    for (let round = 0; round < 3; round += 1) {
      await openFromList(page, '试验笔记.md');
      assert.match(await editorText(page), /^# 验证大文件/);
      await openTab(page, '雾散之前.md');
      assert.equal(await editorText(page), before);
      await page.evaluate(async () => {
        for (let frame = 0; frame < 3; frame += 1) await new Promise(requestAnimationFrame);
      });
      const shownTop = await topLine(page);
      assert.equal(shownTop.text, top.text, `back for the ${round + 1}. time`);
      assert.ok(Math.abs(shownTop.into - top.into) < 1, `${shownTop.into} px into the line, was ${top.into}`);
      if (back) assert.deepEqual(shownTop, back, `back for the ${round + 1}. time`);
      back = shownTop;
    }

    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+z');
    assert.equal(await editorText(page), before.slice(0, -1), 'one undo takes back the last typed character');
    await page.keyboard.type('乙');
    assert.ok((await editorText(page)).endsWith('段。乙'), 'typing continues at the end');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the writing editor and the source editor of one record keep their own cursor and history', async () => {
    const { page, problems } = await freshPage();
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('甲');

    await chooseMode(page, 'source');
    assert.equal(await page.evaluate(() => document.activeElement.matches('#content .source-host .cm-content')), true);
    await page.keyboard.press('Control+End');
    await page.keyboard.type('乙');

    await chooseMode(page, 'write');
    assert.equal(await page.evaluate(() => document.activeElement.matches('#content .writing-pane .cm-content')), true);
    await page.keyboard.type('丙');
    let text = await editorText(page);
    assert.ok(text.startsWith('甲丙# 雾散之前') && text.endsWith('乙'), JSON.stringify(text));

    await chooseMode(page, 'source');
    await pause(page);
    await page.keyboard.type('丁');
    text = await editorText(page);
    assert.ok(text.startsWith('甲丙#') && text.endsWith('乙丁'), JSON.stringify(text));
    await page.keyboard.press('Control+z');
    text = await editorText(page);
    assert.ok(text.startsWith('甲丙#') && text.endsWith('乙'), JSON.stringify(text));
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the preview pane comes back at the scroll offset it was left at', async () => {
    const { page, problems } = await freshPage();
    await importFile(page, 'rows.txt', Array.from({ length: 400 }, (_, index) => `row ${index}`).join('\n'));
    await chooseMode(page, 'split');
    await page.waitForSelector('.paper-scroll pre');
    await page.$eval('.paper-scroll', (node) => { node.scrollTop = 500; });
    await openTab(page, '雾散之前.md');
    await openTab(page, 'rows.txt');
    await page.waitForFunction(() => document.querySelector('.paper-scroll')?.scrollTop === 500);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('edits', () => {
  test('the preview is refilled once typing pauses, not on every keystroke', async () => {
    const { page, problems } = await freshPage();
    await chooseMode(page, 'split');
    await page.waitForSelector('.paper-scroll .paper');
    await page.evaluate(() => {
      window.refills = 0;
      new MutationObserver(() => { window.refills += 1; })
        .observe(document.querySelector('.paper-scroll'), { childList: true, subtree: true });
    });
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('abcdefghijkl', { delay: 20 });
    await page.waitForFunction(() => document.querySelector('.paper-scroll .paper').textContent.endsWith('abcdefghijkl'));
    const refills = await page.evaluate(() => window.refills);
    assert.ok(refills >= 1 && refills < 4, `${refills} refills for 12 keys`);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the unsaved marker follows the text back to its baseline', async () => {
    const { page, problems } = await freshPage();
    await page.focus('#content .cm-content');
    await page.keyboard.type('x');
    assert.equal(await page.isVisible('#dirty'), true);
    await page.keyboard.press('Backspace');
    assert.equal(await page.isHidden('#dirty'), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('typing fades the toolbar, which comes back after a pause; tab switches bring it back at once', async () => {
    const { page, problems } = await freshPage();
    const typing = () => page.evaluate(() => document.getElementById('workspace').classList.contains('typing'));
    await page.focus('#content .cm-content');
    await page.keyboard.type('x');
    assert.equal(await typing(), true);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.toolbar')).opacity === '0.35');
    await page.waitForFunction(() => !document.getElementById('workspace').classList.contains('typing'), null, { timeout: 4000 });

    await page.keyboard.type('y');
    assert.equal(await typing(), true);
    await openFromList(page, '试验笔记.md');
    assert.equal(await typing(), false);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('the title bar shadow follows the scroll offset of the shown scroller', async () => {
    const { page, problems } = await freshPage();
    const shadow = () => page.evaluate(() => document.getElementById('workspace').classList.contains('has-scroll'));
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText('\n'.repeat(80));
    const scrollTo = (top) => page.$eval('#content .cm-scroller', (node, value) => {
      node.scrollTop = value;
      return new Promise((resolve) => node.addEventListener('scroll', resolve, { once: true }));
    }, top);
    await scrollTo(0);
    await scrollTo(2);
    assert.equal(await shadow(), false);
    await scrollTo(3);
    assert.equal(await shadow(), true);
    await openFromList(page, '试验笔记.md');
    assert.equal(await shadow(), false);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('no open document', () => {
  test('closing the only tab shows the empty state; its "新建文档" opens a draft', async () => {
    const { page, problems } = await freshPage();
    // The tab strip is hidden under two tabs: close through the palette.
    await page.click('#quick-open');
    await page.click('#panel .dialog-choice:has-text("关闭文档")');
    await page.waitForSelector('.editor-empty');
    assert.equal(await page.textContent('.editor-empty h1'), 'Vessa Markdown');
    assert.deepEqual(await page.$$eval('.editor-empty button', (nodes) => nodes.map((node) => node.textContent)),
      ['打开文件', '新建文档']);
    assert.deepEqual(await modeSwitch(page), {
      selection: '',
      buttons: [['write', '写作', true, 'false'], ['source', '源码', true, 'false'], ['split', '分栏', true, 'false']],
    });
    for (const id of ['insert-button', 'save-button', 'export-button', 'compression-button']) {
      assert.equal(await page.isDisabled(`#${id}`), true, id);
    }
    await page.click('.editor-empty button:has-text("新建文档")');
    await page.waitForSelector('#content .writing-pane .cm-content');
    assert.equal(await page.textContent('#filename'), '未命名-5');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('columns and drawers', () => {
  test('wide window: the toggles show and hide the sidebar and the inspector', async () => {
    const { page, problems } = await freshPage();
    const state = () => page.evaluate(() => ({
      classes: ['sidebar-off', 'outline-off'].filter((name) => document.getElementById('workspace').classList.contains(name)),
      expanded: ['sidebar-toggle', 'outline-toggle'].map((id) => document.getElementById(id).getAttribute('aria-expanded')),
      inert: ['library', 'inspector'].map((id) => document.getElementById(id).inert),
    }));
    assert.deepEqual(await state(), { classes: ['outline-off'], expanded: ['true', 'false'], inert: [false, true] });
    await page.click('#sidebar-toggle');
    await page.click('#outline-toggle');
    assert.deepEqual(await state(), { classes: ['sidebar-off'], expanded: ['false', 'true'], inert: [true, false] });
    assert.equal(await page.isHidden('#drawer-scrim'), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('narrow window: an open drawer makes the editor inert, and the scrim closes it', async () => {
    const { page, problems } = await freshPage({ width: 700, height: 800 });
    assert.equal(await page.$eval('#view-actions', (node) => node.parentElement.id), 'toolbar-menu-items');
    await page.click('#sidebar-toggle');
    assert.equal(await page.$eval('main.editor', (node) => node.inert), true);
    assert.equal(await page.getAttribute('#sidebar-toggle', 'aria-expanded'), 'true');
    await page.focus('#content .cm-content');
    assert.equal(await page.evaluate(() => document.activeElement.closest('main') === null), true);

    await page.click('#drawer-scrim', { position: { x: 650, y: 400 } });
    assert.equal(await page.isHidden('#drawer-scrim'), true);
    assert.equal(await page.$eval('main.editor', (node) => node.inert), false);
    assert.equal(await page.$eval('#library', (node) => node.inert), true);
    assert.equal(await page.getAttribute('#sidebar-toggle', 'aria-expanded'), 'false');

    // One drawer at a time.
    await page.click('#sidebar-toggle');
    await page.evaluate(() => document.getElementById('outline-toggle').click());
    const classes = await page.$eval('#workspace', (node) => [...node.classList].filter((name) => name.startsWith('mobile-')));
    assert.deepEqual(classes, ['mobile-outline']);

    // Widening closes the drawers and brings the view actions back to the title bar.
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.waitForFunction(() => document.getElementById('view-actions').parentElement.id === 'desktop-controls');
    assert.equal(await page.isHidden('#drawer-scrim'), true);
    assert.equal(await page.$eval('main.editor', (node) => node.inert), false);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
