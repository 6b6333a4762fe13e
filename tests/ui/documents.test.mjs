// Documents and tabs, driven through the page like a user: the samples, the
// file list, the tab strip, closing tabs, the title, the status line, the toast,
// new drafts, browser imports and the command palette.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { size } from '../../ui/app/dom.js';
import { newTab } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const samples = {
  '雾散之前.md': [
    '# 雾散之前',
    '北岸手记 · 11 月 24 日',
    '',
    '---',
    '',
    '## 沿岸',
    '清晨六点半，码头比街道早醒。雾贴在水面，渡轮靠岸的声音先传过来。走到防波堤尽头，我们才第一次看清天色。',
    '',
    '> 潮位在涨，风从西北来。',
    '',
    '## 归途',
    '回程沿着旧仓库走。石阶的凹处还积着水，太阳照不到的地方，砖墙留着一整夜的湿气。',
    '',
    '## 下次到访',
    '- 记录渡轮掉头的位置。',
    '- 沿防波堤走到灯塔，补拍北面的岸线。',
  ].join('\n'),
  '接口样例.json': '{\n  "workspace": "Vessa Markdown",\n  "localOnly": true,\n  "formats": ["markdown", "json", "yaml"],\n'
    + '  "attachments": "./assets",\n  "appearance": {\n    "theme": "paper",\n    "outline": true\n  }\n}\n',
  '工作台配置.yaml': '# Vessa Markdown 工作台设置\nworkspace: 本机工作区\nappearance:\n  theme: paper\n  outline: true\n'
    + 'formats:\n  - markdown\n  - json\n  - yaml\n',
  '试验笔记.md': '# 验证大文件\n\n## 文本窗口\n在工作台打开大文件示例，跳到指定行后编辑当前窗口。\n\n'
    + '## 观察指标\n记录打开耗时、输入延迟、滚动帧率和进程树内存。\n',
};

const commandLabels = [
  '打开本地文件', '新建文档', '插件中心', '导出 PDF 或 DOCX', '下载源文件', '关闭文档', '插入附件', '查找', '查找与替换',
  '工作台布局', '压缩副本', '打开大文件示例', '关于 Vessa Markdown',
];

// What the user sees of the documents, read in one go.
function readShell() {
  const text = (selector) => document.querySelector(selector).textContent;
  const shown = (selector) => {
    const node = document.querySelector(selector);
    return !node.hidden && getComputedStyle(node).display !== 'none';
  };
  return {
    files: [...document.querySelectorAll('#files .file')].map((item) => ({
      label: item.querySelector('.file-name').textContent,
      extension: item.querySelector('.file-extension')?.textContent ?? null,
      icon: item.querySelector('[data-icon]').dataset.icon,
      tooltip: item.title,
      current: item.getAttribute('aria-current'),
    })),
    tabs: [...document.querySelectorAll('#tabs .tab')].map((tab) => ({
      label: tab.querySelector('.tab-name').textContent,
      icon: tab.querySelector('[data-icon]').dataset.icon,
      active: tab.classList.contains('active'),
    })),
    tabBar: shown('#editorbar'),
    title: text('#filename'),
    titleTooltip: document.getElementById('filename').title,
    switcher: text('#document-switch'),
    status: text('#status'),
    dirty: shown('#dirty'),
  };
}

describe('documents and tabs', () => {
  const served = useServedPage();
  let page;
  let problems;

  // A freshly loaded page: only the samples, the first one open.
  async function fresh(prepare) {
    await page?.close();
    ({ page, problems } = await newTab(served.browser.context));
    await prepare?.(page);
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
  }

  const shell = () => page.evaluate(readShell);
  const openFile = (label) => page.locator('#files .file', { has: page.locator('.file-name', { hasText: label }) }).click();
  const tab = (label) => page.locator('#tabs .tab', { has: page.getByText(label, { exact: true }) });
  const importFiles = (files) => page.setInputFiles('#file-input', files.map(([name, text]) => ({
    name, mimeType: 'text/plain', buffer: Buffer.from(text),
  })));

  // The record's text as the plain source editor shows it, line by line.
  async function sourceText() {
    if (await page.locator('#modes [data-mode="source"]').getAttribute('aria-pressed') !== 'true') {
      await page.click('#modes [data-mode="source"]');
    }
    return page.evaluate(() => [...document.querySelectorAll('#content .source-pane .cm-line')]
      .map((line) => line.textContent).join('\n'));
  }

  async function palette(query) {
    await page.click('#quick-open');
    await page.fill('#panel input.field', query);
    return page.evaluate(() => [...document.querySelectorAll('#panel .command-list > *')]
      .map((node) => (node.matches('.dialog-choice') ? [node.textContent, node.disabled] : [node.className, node.textContent])));
  }

  test('starts with the four samples, the first one open', async () => {
    await fresh();
    assert.deepEqual(await shell(), {
      files: [
        { label: '雾散之前', extension: null, icon: 'markdown', tooltip: '雾散之前.md', current: 'true' },
        { label: '接口样例', extension: 'json', icon: 'code', tooltip: '接口样例.json', current: 'false' },
        { label: '工作台配置', extension: 'yaml', icon: 'code', tooltip: '工作台配置.yaml', current: 'false' },
        { label: '试验笔记', extension: null, icon: 'markdown', tooltip: '试验笔记.md', current: 'false' },
      ],
      tabs: [{ label: '雾散之前', icon: 'markdown', active: true }],
      tabBar: false,
      title: '雾散之前',
      titleTooltip: '雾散之前.md',
      switcher: '雾散之前',
      status: 'Markdown · LF · UTF-8',
      dirty: false,
    });
    const visible = await page.evaluate(() => [
      document.querySelector('main.editor').classList.contains('has-tabs'),
      document.getElementById('writer-metrics').hidden,
      document.getElementById('technical-status').hidden,
    ]);
    assert.deepEqual(visible, [false, false, true]);
  });

  test('holds the exact sample texts, Markdown in the writing view and data in split view', async () => {
    await fresh();
    for (const [name, text] of Object.entries(samples)) {
      await openFile(name.slice(0, name.lastIndexOf('.')));
      assert.equal(await page.getAttribute('#modes', 'data-selection'), name.endsWith('.md') ? 'write' : 'split', name);
      assert.equal(await sourceText(), text, name);
    }
  });

  test('labels names and picks icons by format', async () => {
    await fresh();
    await openFile('接口样例');
    let state = await shell();
    assert.deepEqual(state.tabs[1], { label: '接口样例.json', icon: 'code', active: true });
    assert.deepEqual([state.title, state.switcher, state.titleTooltip], ['接口样例.json', '接口样例.json', '接口样例.json']);

    await importFiles([['Notes.MARKDOWN', '# Notes\n'], ['.md', 'dot\n'], ['清单.txt', 'plain\n']]);
    await page.locator('#tabs .tab').nth(4).waitFor();
    state = await shell();
    assert.deepEqual(state.files.slice(4).map(({ label, extension, icon }) => [label, extension, icon]), [
      ['Notes', null, 'markdown'], ['.md', null, 'markdown'], ['清单.txt', null, 'file'],
    ]);
    assert.deepEqual(state.tabs.slice(2).map(({ label, icon }) => [label, icon]), [
      ['Notes', 'markdown'], ['.md', 'markdown'], ['清单.txt', 'code'],
    ]);
    // The last import ends up active.
    assert.deepEqual([state.title, state.status], ['清单.txt', '纯文本 · LF · UTF-8']);
    await tab('Notes').locator('.tab-name').click();
    assert.equal((await shell()).title, 'Notes');
  });

  test('opening an open document activates its tab without reordering', async () => {
    await fresh();
    await openFile('接口样例');
    await openFile('工作台配置');
    await openFile('接口样例');
    await tab('雾散之前').locator('.tab-name').click();
    const state = await shell();
    assert.deepEqual(state.tabs.map(({ label, active }) => [label, active]), [
      ['雾散之前', true], ['接口样例.json', false], ['工作台配置.yaml', false],
    ]);
    assert.equal(state.tabBar, true);
    assert.deepEqual(state.files.map(({ current }) => current), ['true', 'false', 'false', 'false']);
    assert.equal(await page.getAttribute('#tabs .tab.active .tab-name', 'aria-current'), 'page');
    assert.equal(await page.locator('#tabs [aria-current]').count(), 1);
    assert.equal(await page.getAttribute('#tabs .tab.active .tab-close', 'aria-label'), '关闭 雾散之前.md');
  });

  test('closing a tab activates its left neighbour, the new first tab, or keeps the active one', async () => {
    await fresh();
    await openFile('接口样例');
    await openFile('工作台配置');
    const tabState = async () => (await shell()).tabs.map(({ label, active }) => (active ? `[${label}]` : label));

    await tab('工作台配置.yaml').locator('.tab-close').click();
    assert.deepEqual(await tabState(), ['雾散之前', '[接口样例.json]']);

    await openFile('工作台配置');
    await tab('雾散之前').locator('.tab-name').click();
    await tab('雾散之前').locator('.tab-close').click();
    assert.deepEqual(await tabState(), ['[接口样例.json]', '工作台配置.yaml']);

    await tab('工作台配置.yaml').locator('.tab-close').click();
    assert.deepEqual(await tabState(), ['[接口样例.json]']);
    assert.equal((await shell()).tabBar, false);
    assert.equal(await page.evaluate(() => document.querySelector('main.editor').classList.contains('has-tabs')), false);

    // The only tab: closed through the palette, as the tab bar is hidden.
    await palette('关闭文档');
    await page.click('#panel .dialog-choice');
    const state = await shell();
    assert.deepEqual([state.tabs, state.title, state.titleTooltip, state.switcher, state.status, state.dirty],
      [[], '未打开文稿', '', '未打开文稿', '无打开文档', false]);
    assert.equal(state.files.length, 4);
    assert.ok(state.files.every(({ current }) => current === 'false'));
    assert.equal(await page.locator('#content .editor-empty').count(), 1);
  });

  test('a changed document asks before closing; discarding keeps a sample listed with its text', async () => {
    await fresh();
    await page.click('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('！');
    let state = await shell();
    assert.deepEqual([state.dirty, state.status], [true, 'Markdown · LF · 有编辑']);

    await openFile('试验笔记');
    await tab('雾散之前').locator('.tab-close').click();
    assert.equal(await page.textContent('#dialog-title'), '关闭文档？');
    assert.equal(await page.textContent('#dialog-body p'), '此窗口中的编辑将被丢弃。已下载的副本会保留。');
    assert.deepEqual(await page.locator('#dialog-body button').allTextContents(), ['继续编辑', '丢弃并关闭']);

    await page.click('#dialog-body button:text-is("继续编辑")');
    assert.equal(await page.locator('#panel').evaluate((panel) => panel.open), false);
    assert.equal((await shell()).tabs.length, 2);

    await tab('雾散之前').locator('.tab-close').click();
    await page.click('#dialog-body button:text-is("丢弃并关闭")');
    state = await shell();
    assert.equal(await page.locator('#panel').evaluate((panel) => panel.open), false);
    assert.deepEqual(state.tabs.map(({ label }) => label), ['试验笔记']);
    assert.equal(state.files[0].label, '雾散之前');

    await openFile('雾散之前');
    state = await shell();
    assert.deepEqual([state.dirty, state.status], [false, 'Markdown · LF · UTF-8']);
    assert.equal(await sourceText(), samples['雾散之前.md']);
  });

  test('a clean document closes without asking', async () => {
    await fresh();
    await openFile('接口样例');
    await tab('接口样例.json').locator('.tab-close').click();
    assert.equal(await page.locator('#panel').evaluate((panel) => panel.open), false);
    assert.deepEqual((await shell()).tabs.map(({ label }) => label), ['雾散之前']);
  });

  test('new drafts are numbered by their id', async () => {
    await fresh();
    await page.click('#new-button');
    await palette('新建');
    await page.keyboard.press('Enter');
    const state = await shell();
    assert.deepEqual(state.files.slice(4).map(({ label, tooltip }) => [label, tooltip]),
      [['未命名-5', '未命名-5.md'], ['未命名-6', '未命名-6.md']]);
    assert.deepEqual(state.tabs.map(({ label, active }) => [label, active]),
      [['雾散之前', false], ['未命名-5', false], ['未命名-6', true]]);
    assert.deepEqual([state.title, state.status], ['未命名-6', 'Markdown · LF · UTF-8']);
    assert.equal(await page.getAttribute('#modes', 'data-selection'), 'write');
  });

  test('the status line names format, line endings, edits and the line window', async () => {
    await fresh();
    const status = async () => {
      const visible = await page.evaluate(() => !document.getElementById('technical-status').hidden);
      return [(await shell()).status, visible];
    };
    await importFiles([['crlf.md', '\uFEFF# 标题\r\n正文\r\n']]);
    await page.waitForFunction(() => document.getElementById('filename').textContent === 'crlf');
    assert.deepEqual(await status(), ['Markdown · CRLF · UTF-8', false]);
    // The text is held with LF only, the BOM kept aside.
    assert.equal(await sourceText(), '# 标题\n正文\n');
    assert.deepEqual(await status(), ['Markdown · CRLF · UTF-8', true]);

    await importFiles([['data.json', '{\r\n  "a": 1\r\n}\r\n']]);
    await page.waitForFunction(() => document.getElementById('filename').textContent === 'data.json');
    await page.click('#content .source-pane .cm-content');
    await page.keyboard.type(' ');
    assert.deepEqual(await status(), ['纯文本 · CRLF · 有编辑', false]);

    await importFiles([['mixed.md', 'a\r\nb\nc']]);
    await page.waitForFunction(() => document.getElementById('filename').textContent === 'mixed');
    // Mixed endings open in the source view, with a warning.
    assert.deepEqual(await status(), ['Markdown · 混合行尾 · UTF-8', true]);
    assert.equal(await page.textContent('#toast'), '编辑混合行尾文件时可能归一化行尾。');

    await palette('大文件');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('filename').textContent === '大文件示例.txt');
    assert.deepEqual(await status(), ['纯文本 · LF · UTF-8 · 大文件模式', true]);
    const state = await shell();
    assert.deepEqual([state.files.at(-1).icon, state.tabs.at(-1).icon], ['file', 'code']);
  });

  test('browser import refuses other formats and text that is not UTF-8', async () => {
    await fresh();
    await page.setInputFiles('#file-input', [
      { name: 'A.MD', mimeType: 'text/markdown', buffer: Buffer.from('# A\n') },
      { name: 'a.html', mimeType: 'text/html', buffer: Buffer.from('<p>') },
      { name: 'latin.txt', mimeType: 'text/plain', buffer: Buffer.from([0x63, 0x61, 0x66, 0xe9]) },
      { name: 'nul.txt', mimeType: 'text/plain', buffer: Buffer.from('a\0b') },
    ]);
    await page.waitForFunction(() => !document.getElementById('toast').hidden);
    assert.equal(await page.textContent('#toast'),
      '未打开 a.html（格式限制或超过 8 MiB）、latin.txt（需要 UTF-8 文本）、nul.txt（需要 UTF-8 文本）');
    assert.deepEqual((await shell()).files.slice(4).map(({ label }) => label), ['A']);
    // The same file can be chosen again at once.
    assert.equal(await page.inputValue('#file-input'), '');
  });

  test('the command palette lists commands and documents and filters them', async () => {
    await fresh();
    const all = await palette('');
    assert.deepEqual(all.map(([label]) => label), [...commandLabels, ...Object.keys(samples)]);
    assert.deepEqual(all.filter(([, disabled]) => disabled), []);
    assert.equal(await page.textContent('#dialog-title'), '快速打开与命令');
    assert.equal(await page.getAttribute('#panel', 'class'), 'command-panel');
    assert.equal(await page.evaluate(() => document.activeElement.matches('#panel input.field[type="search"]')), true);

    for (const [query, expected] of [
      ['md', [['雾散之前.md', false], ['试验笔记.md', false]]],
      ['  JSON ', [['接口样例.json', false]]],
      ['导出', [['导出 PDF 或 DOCX', false]]],
      ['不存在', [['empty', '没有匹配的文件或命令']]],
    ]) {
      await page.click('.dialog-header button[aria-label="关闭"]');
      assert.deepEqual(await palette(query), expected, query);
    }

    await page.fill('#panel input.field', '笔记');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '试验笔记.md');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#panel').evaluate((panel) => panel.open), false);
    assert.equal((await shell()).title, '试验笔记');

    // On a narrow window the title itself opens the palette.
    await page.setViewportSize({ width: 700, height: 700 });
    assert.equal(await page.textContent('#document-switch'), '试验笔记');
    await page.click('#document-switch');
    assert.equal(await page.textContent('#dialog-title'), '快速打开与命令');
  });

  test('with no document open the palette disables what needs one', async () => {
    await fresh();
    await palette('关闭文档');
    await page.keyboard.press('Enter');
    const enabled = (await palette('')).filter(([, disabled]) => !disabled).map(([label]) => label);
    assert.deepEqual(enabled, [
      '打开本地文件', '新建文档', '插件中心', '工作台布局', '打开大文件示例', '关于 Vessa Markdown', ...Object.keys(samples),
    ]);
  });

  test('drives the documents without page errors', async () => {
    await fresh();
    await openFile('接口样例');
    await openFile('试验笔记');
    await page.click('#content .cm-content');
    await page.keyboard.type('x');
    await tab('试验笔记').locator('.tab-close').click();
    await page.click('#dialog-body button:text-is("丢弃并关闭")');
    await page.click('#new-button');
    assert.deepEqual(problems, []);
  });
});

describe('toast', () => {
  const served = useServedPage();

  // A second message replaces the first and gets the full 3800 ms of its own.
  test('shows one message at a time, each for 3800 ms', async () => {
    const page = await served.browser.context.newPage();
    await page.clock.install();
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
    // From here on the page's time moves only when the test says so.
    await page.clock.pauseAt(Date.now() + 60_000);
    const toast = () => page.evaluate(() => [document.getElementById('toast').hidden, document.getElementById('toast').textContent]);
    const refuse = (name) => page.setInputFiles('#file-input', [{ name, mimeType: 'text/html', buffer: Buffer.from('x') }]);

    assert.deepEqual(await toast(), [true, '']);
    await refuse('first.html');
    assert.deepEqual(await toast(), [false, '未打开 first.html（格式限制或超过 8 MiB）']);
    await page.clock.runFor(2000);
    await refuse('second.html');
    await page.clock.runFor(3799);
    assert.deepEqual(await toast(), [false, '未打开 second.html（格式限制或超过 8 MiB）']);
    await page.clock.runFor(2);
    assert.equal((await toast())[0], true);
  });
});

test('size shows bytes, KiB from 1024 and MiB from 1048576', () => {
  const cases = [
    [0, '0 B'], [512, '512 B'], [1023, '1023 B'], [1024, '1.0 KiB'], [1536, '1.5 KiB'], [1048575, '1024.0 KiB'],
    [1048576, '1.00 MiB'], [3 * 1048576, '3.00 MiB'], [8388608, '8.00 MiB'],
  ];
  assert.deepEqual(cases.map(([bytes]) => [bytes, size(bytes)]), cases);
});
