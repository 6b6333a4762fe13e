// The plugin centre, plugin changes and the format action in browser mode:
// the formatter installed from the site's registry folder into a real
// worker, refused packages, the installed view, search, and the worker's
// time limits under Playwright's fake clock.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, afterEach, before, describe, test } from 'node:test';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startHost } from './support/host.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const catalog = JSON.parse(readFileSync(path.join(repo, 'plugins/catalog.json'), 'utf8')).plugins;
const formatter = catalog.find((entry) => entry.id === 'format-text');
const packageBytes = readFileSync(path.join(repo, 'registry', formatter.file));
const cacheKey = `vessa-markdown-formatter-sha${formatter.sha256}`;

// Runs in the page before its scripts: storage holds exactly `storage`, and
// workers are counted as they start and end. While `holdPosts` is set, a
// request posted to a worker is kept back, as if the worker were busy with it.
function instrument(storage) {
  localStorage.clear();
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  window.workerLog = { started: 0, terminated: 0 };
  window.holdPosts = false;
  window.heldPosts = [];
  const Native = window.Worker;
  window.Worker = class extends Native {
    constructor(...args) {
      super(...args);
      window.workerLog.started += 1;
    }
  };
  const post = Native.prototype.postMessage;
  Native.prototype.postMessage = function (message, ...rest) {
    if (window.holdPosts) window.heldPosts.push(message);
    else post.call(this, message, ...rest);
  };
  // While `corruptReply` is set, replies reach the page through it.
  const listen = Native.prototype.addEventListener;
  Native.prototype.addEventListener = function (type, listener, ...rest) {
    if (type !== 'message') return listen.call(this, type, listener, ...rest);
    return listen.call(this, type, (event) => listener(window.corruptReply ? { data: window.corruptReply(event.data) } : event), ...rest);
  };
  const terminate = Native.prototype.terminate;
  Native.prototype.terminate = function () {
    window.workerLog.terminated += 1;
    terminate.call(this);
  };
}

async function openShell(context, url, storage = {}) {
  const { page, problems } = await openPage(context, url, { init: `(${instrument})(${JSON.stringify(storage)})` });
  await page.locator('#files .file').first().waitFor();
  return { page, problems };
}

const installedStorage = { [cacheKey]: packageBytes.toString('utf8') };

// Spans drawn in the preview, and token marks in the editor, as [class, text].
const previewRuns = (page) => page.locator('#content .paper code span')
  .evaluateAll((spans) => spans.map((span) => [span.className, span.textContent]));
const editorMarks = (page) => page.locator('#content .source-pane .cm-line span')
  .evaluateAll((spans) => spans.map((span) => [span.className, span.textContent]));

// Shell helpers for one page.
function shellOf(page) {
  const centre = page.locator('#panel.plugin-center');
  return {
    centre,
    async openCentre() {
      await page.click('#plugins-button');
      await centre.waitFor();
    },
    async closeCentre() {
      await page.keyboard.press('Escape');
      await centre.waitFor({ state: 'hidden' });
    },
    titles: () => centre.locator('.market-card .market-title').allTextContents(),
    status: () => centre.locator('.plugin-status').textContent(),
    // Waits for the status line to settle on something other than progress.
    async settledStatus() {
      await page.waitForFunction(() => {
        const text = document.querySelector('#panel .plugin-status')?.textContent;
        return text && text !== '正在下载并校验插件…';
      });
      return centre.locator('.plugin-status').textContent();
    },
    async importFile(name, text) {
      await page.setInputFiles('#file-input', [{ name, mimeType: 'text/plain', buffer: Buffer.from(text) }]);
      await page.waitForFunction((expected) => document.getElementById('filename').textContent.includes(expected), name);
    },
    editorText: () => page.evaluate(() => document.querySelector('#content .source-pane .cm-content').cmTile.root.view.state.doc.toString()),
    toast: () => page.evaluate(() => {
      const toast = document.getElementById('toast');
      return toast.hidden ? null : toast.textContent;
    }),
    async nextToast(action) {
      await page.evaluate(() => { document.getElementById('toast').hidden = true; });
      await action();
      await page.waitForFunction(() => !document.getElementById('toast').hidden);
      return page.locator('#toast').textContent();
    },
    focusEditor: () => page.evaluate(() => document.querySelector('#content .source-pane .cm-content').focus()),
    formatButton: () => page.locator('#structured-tools button', { hasText: '格式化' }),
    workerLog: () => page.evaluate(() => window.workerLog),
  };
}

describe('plugin centre in browser mode', () => {
  let host;
  let browser;
  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });
  // A tab left open would keep the workspace from the next one.
  const opened = [];
  afterEach(async () => {
    for (const page of opened.splice(0)) await page.close();
  });
  const open = async (storage) => {
    const tab = await openShell(browser.context, `${host.url}index.html`, storage);
    opened.push(tab.page);
    return tab;
  };

  test('installs the formatter from the registry folder; a JSON tab is coloured and formatted as one undo step', async () => {
    const { page, problems } = await open();
    const shell = shellOf(page);
    await shell.openCentre();
    assert.deepEqual(await shell.titles(), ['格式化文本', 'PDF 导出', 'Word 导出']);
    assert.equal(await shell.status(), '');
    await shell.centre.getByRole('button', { name: '安装 格式化文本', exact: true }).click();
    assert.equal(await shell.settledStatus(), '已安装，可离线使用');
    const installed = shell.centre.getByRole('button', { name: '已安装 格式化文本', exact: true });
    assert.ok(await installed.isDisabled());
    // The formatter's card has no enabled button left, so the search field takes the focus.
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), '搜索插件或文件格式');
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), cacheKey), packageBytes.toString('utf8'));
    await shell.closeCentre();

    await shell.importFile('data.json', '{"b":1}');
    // Structured files open beside their preview, which the formatter colours.
    await page.locator('#content .paper .code-key', { hasText: '"b"' }).waitFor();
    assert.equal(await page.locator('#status').textContent(), 'JSON · LF · UTF-8');

    assert.equal(await shell.nextToast(() => shell.formatButton().click()), '已格式化 · 可撤销');
    assert.equal(await shell.editorText(), '{\n  "b": 1\n}\n');
    await page.keyboard.press('Control+z');
    assert.equal(await shell.editorText(), '{"b":1}');

    // The same from the keyboard, in the editor.
    await shell.focusEditor();
    assert.equal(await shell.nextToast(() => page.keyboard.press('Control+Shift+F')), '已格式化 · 可撤销');
    assert.equal(await shell.nextToast(() => page.keyboard.press('Control+Shift+F')), '格式已整齐');
    assert.equal(await shell.editorText(), '{\n  "b": 1\n}\n');
    // The tidy answer added no step: one undo goes back to the original text.
    await shell.focusEditor();
    await page.keyboard.press('Control+z');
    assert.equal(await shell.editorText(), '{"b":1}');

    await page.evaluate(() => {
      const { view } = document.querySelector('#content .source-pane .cm-content').cmTile.root;
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: '{"a":' } });
    });
    const message = await page.evaluate(() => VessaPlugins.formatText('probe.json', '{"a":').catch((error) => error.message));
    assert.match(message, /^第 1 行/);
    assert.equal(await shell.nextToast(() => shell.formatButton().click()), `无法格式化 · ${message}`);
    assert.equal(await shell.editorText(), '{"a":');
    assert.equal((await shell.workerLog()).started, 1);
    assert.deepEqual(problems, []);
  });

  test('refuses a source over 393,216 code units without starting a worker', async () => {
    const { page, problems } = await open();
    const shell = shellOf(page);
    // Opened below the large-file threshold, then grown past the limit.
    await shell.importFile('grown.json', `[${'1,'.repeat(196_606)}1]`);
    assert.equal((await shell.editorText()).length, 393_215);
    await page.click('#content .source-pane .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('  ');
    await page.waitForFunction(() => document.querySelector('#content .source-pane .cm-content')
      .cmTile.root.view.state.doc.length === 393_217);

    await shell.openCentre();
    await shell.centre.getByRole('button', { name: '安装 格式化文本', exact: true }).click();
    assert.equal(await shell.settledStatus(), '已安装，可离线使用');
    await shell.closeCentre();
    await page.locator('#content .paper .format-diagnostic', { hasText: 'Error: 文档过大，请使用源码编辑' }).waitFor();
    assert.equal(await shell.nextToast(() => shell.formatButton().click()), '无法格式化 · 文档过大，请使用源码编辑');
    assert.equal((await shell.workerLog()).started, 0);

    // The limit itself still goes to the worker.
    const answer = await page.evaluate(() => VessaPlugins.projectText('edge.json', ' '.repeat(393_216), 10).then(
      (reply) => reply.text.length, (error) => error.message));
    assert.equal(answer, 10);
    assert.equal((await shell.workerLog()).started, 1);
    assert.deepEqual(problems, []);
  });

  describe('refused packages', () => {
    const wrongByte = Buffer.from(packageBytes);
    wrongByte[wrongByte.length - 1] ^= 1;
    const cases = [
      ['one byte longer', { status: 200, body: Buffer.concat([packageBytes, Buffer.from(' ')]) }, '插件包大小或环境无效'],
      ['one byte shorter', { status: 200, body: packageBytes.subarray(1) }, '插件包大小或环境无效'],
      ['of the right size with another digest', { status: 200, body: wrongByte }, '插件包校验失败'],
      ['missing', { status: 404, body: 'Not found' }, '插件目录不可用'],
    ];
    for (const [name, reply, expected] of cases) {
      test(`a package ${name} shows "${expected}" and installs nothing`, async () => {
        const { page } = await open();
        const shell = shellOf(page);
        await page.route(`**/registry/${formatter.file}`, (route) => route.fulfill({ ...reply, contentType: 'text/javascript' }));
        await shell.openCentre();
        const install = shell.centre.getByRole('button', { name: '安装 格式化文本', exact: true });
        await install.click();
        assert.equal(await shell.settledStatus(), expected);
        assert.ok(await install.isEnabled());
        assert.deepEqual(await page.evaluate((key) => [localStorage.getItem(key), VessaPlugins.resolveFormat('a.json')], cacheKey),
          [null, '纯文本']);
          });
    }

    test('a redirect is not followed', async () => {
      const { page } = await open();
      const shell = shellOf(page);
      const asked = [];
      await page.route('**/registry/**', (route) => {
        asked.push(new URL(route.request().url()).pathname);
        if (route.request().url().endsWith(formatter.file)) {
          route.fulfill({ status: 302, headers: { location: `/registry/moved-${formatter.file}` } });
        } else {
          route.fulfill({ status: 200, body: packageBytes, contentType: 'text/javascript' });
        }
      });
      await shell.openCentre();
      await shell.centre.getByRole('button', { name: '安装 格式化文本', exact: true }).click();
      assert.equal(await shell.settledStatus(), 'Failed to fetch');
      assert.deepEqual(asked, [`/registry/${formatter.file}`]);
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), cacheKey), null);
      });

    test('a cached package that was altered is refused before it runs', async () => {
      const { page } = await open({ [cacheKey]: `${packageBytes.toString('utf8')} ` });
      const failure = await page.evaluate(() => VessaPlugins.formatText('a.json', '{}').catch((error) => error.message));
      assert.equal(failure, '插件包大小或环境无效');
      assert.equal((await shellOf(page).workerLog()).started, 0);
      });
  });

  test('the installed view shows the exporters until both are removed', async () => {
    const { page } = await open();
    const shell = shellOf(page);
    await shell.openCentre();
    const pressed = () => shell.centre.locator('[aria-pressed="true"]').allTextContents();
    assert.deepEqual(await pressed(), ['插件市场', '全部']);
    await shell.centre.getByRole('button', { name: '已安装', exact: true }).click();
    assert.deepEqual(await pressed(), ['已安装', '全部']);
    assert.deepEqual(await shell.titles(), ['PDF 导出', 'Word 导出']);
    await shell.centre.getByRole('button', { name: '文档导出', exact: true }).click();
    assert.deepEqual(await shell.titles(), ['PDF', 'DOCX']);
    await shell.centre.getByRole('button', { name: '全部', exact: true }).click();

    await shell.centre.getByRole('button', { name: '停用 PDF 导出', exact: true }).click();
    // The card is drawn anew; its first enabled button takes the focus.
    await page.waitForFunction(() => document.activeElement.getAttribute('aria-label') === '启用 PDF 导出');
    assert.equal(await shell.status(), '');
    assert.deepEqual(await page.evaluate(() => VessaPlugins.list('export').map(({ id, enabled }) => [id, enabled])),
      [['pdf', false], ['docx', true]]);
    await shell.centre.getByRole('button', { name: '启用 PDF 导出', exact: true }).click();
    await page.waitForFunction(() => document.activeElement.getAttribute('aria-label') === '停用 PDF 导出');

    await shell.centre.getByRole('button', { name: '移除 PDF 导出', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('#panel .plugin-status').textContent === '已移除');
    assert.deepEqual(await shell.titles(), ['Word 导出']);
    await shell.centre.getByRole('button', { name: '移除 Word 导出', exact: true }).click();
    await shell.centre.locator('.market-list > .empty', { hasText: '没有匹配的插件' }).waitFor();
    assert.deepEqual(await shell.titles(), []);
    assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem('vessa-markdown-plugins'))), {
      pdf: { installed: false, enabled: true },
      docx: { installed: false, enabled: true },
    });

    // The market still offers them.
    await shell.centre.getByRole('button', { name: '插件市场', exact: true }).click();
    assert.deepEqual(await shell.centre.locator('.market-action').evaluateAll((buttons) =>
      buttons.map((button) => button.getAttribute('aria-label'))), ['安装 格式化文本', '安装 PDF 导出', '安装 Word 导出']);
  });

  test('search looks at labels, details and formats', async () => {
    const { page } = await open();
    const shell = shellOf(page);
    await shell.openCentre();
    const search = shell.centre.getByRole('searchbox', { name: '搜索插件或文件格式' });
    assert.equal(await search.getAttribute('placeholder'), '搜索插件或文件格式');
    const cases = [
      ['yaml', ['格式化文本']],
      ['a4', ['PDF 导出']],
      ['  DOCX ', ['Word 导出']],
      ['打印', ['PDF 导出']],
      ['导出', ['PDF 导出', 'Word 导出']],
      ['', ['格式化文本', 'PDF 导出', 'Word 导出']],
    ];
    for (const [query, titles] of cases) {
      await search.fill(query);
      assert.deepEqual(await shell.titles(), titles, query);
    }
    await search.fill('xml');
    assert.equal(await shell.centre.locator('.market-list').textContent(), '没有匹配的插件');
    // The category narrows the search.
    await search.fill('pdf');
    await shell.centre.getByRole('button', { name: '格式编辑', exact: true }).click();
    assert.equal(await shell.centre.locator('.market-list').textContent(), '没有匹配的插件');
    await search.fill('');
    assert.deepEqual(await shell.titles(), ['格式化文本']);
    assert.deepEqual(await shell.centre.locator('.market-card .market-version').allTextContents(), ['v1.0.0']);
    assert.deepEqual(await shell.centre.locator('.market-card .market-tag').allTextContents(), ['JSON', 'JSONL', 'YAML', 'CSV', 'TSV']);
  });

  test('tokens that are not runs of the text in the code-* family are left out, and the panes keep updating', async () => {
    const { page, problems } = await open(installedStorage);
    const shell = shellOf(page);
    await page.evaluate(() => {
      window.corruptReply = (reply) => ({
        ...reply,
        tokens: [
          null, 7, 'code-key', [1, '"b"', 'code-key'],
          { index: 0, value: '{', role: 'code key' },
          { index: 0, value: '{', role: 'Code-key' },
          { index: 0.5, value: '{', role: 'code-x' },
          { index: -1, value: '{', role: 'code-x' },
          { index: 1, value: '', role: 'code-x' },
          { index: 1, value: 5, role: 'code-x' },
          { index: '1', value: '"b"', role: 'code-x' },
          { index: 1, value: '"b"', role: 'code-key' },
          { index: 6, value: '}}', role: 'code-x' },
        ],
      });
    });
    await shell.importFile('odd.json', '{"b":1}');
    await page.locator('#content .paper .code-key').waitFor();
    assert.deepEqual(await previewRuns(page), [['code-key', '"b"']]);
    assert.equal(await page.locator('#content .paper code').textContent(), '{"b":1}');

    // The text-only editor of the preview mode shows the same marks.
    await page.click('#modes [data-mode="write"]');
    await page.locator('#content .source-pane .cm-line .code-key').waitFor();
    assert.deepEqual(await editorMarks(page), [['code-key', '"b"']]);

    // A reply without a token list or text colours nothing; the next good one colours again.
    await page.evaluate(() => { window.corruptReply = (reply) => ({ ...reply, tokens: 'code-key', text: 42 }); });
    await page.click('#content .source-pane .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' ');
    await page.locator('#content .source-pane .cm-line .code-key').waitFor({ state: 'detached' });
    await page.evaluate(() => { window.corruptReply = null; });
    await page.keyboard.type(' ');
    await page.locator('#content .source-pane .cm-line .code-number', { hasText: '1' }).waitFor();
    assert.deepEqual(problems, []);
  });

  test('disabling the formatter while a format request is in flight aborts it without a toast', async () => {
    const { page, problems } = await open(installedStorage);
    const shell = shellOf(page);
    await shell.importFile('held.json', '{"held":true}');
    await page.locator('#content .paper .code-key').waitFor();
    await page.evaluate(() => { window.holdPosts = true; });
    await shell.formatButton().click();
    await page.waitForFunction(() => window.heldPosts.length === 1);

    await shell.openCentre();
    await shell.centre.getByRole('button', { name: '已安装', exact: true }).click();
    await shell.centre.getByRole('button', { name: '停用 格式化文本', exact: true }).click();
    await page.waitForFunction(() => document.activeElement.getAttribute('aria-label') === '启用 格式化文本');
    assert.deepEqual(await shell.workerLog(), { started: 1, terminated: 1 });
    await shell.closeCentre();
    assert.equal(await shell.toast(), null);
    assert.equal(await shell.editorText(), '{"held":true}');
    assert.equal(await page.locator('#status').textContent(), '纯文本 · LF · UTF-8');
    assert.ok(await shell.formatButton().isDisabled());
    await page.locator('#content .paper .code-key').waitFor({ state: 'detached' });
    assert.deepEqual(problems, []);
  });
});

// Polls from here: the page's own timers are the fake clock's while it is paused.
async function until(check, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`not reached within ${timeoutMs} ms: ${check}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// The clock is the whole context's, so these tests get a browser of their own.
describe('formatter worker time limits', () => {
  let host;
  let browser;
  let page;
  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    await browser.context.clock.install();
    ({ page } = await openShell(browser.context, `${host.url}index.html`, installedStorage));
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  // Starts a request in the page; its outcome lands in window.outcomes[name].
  const ask = (name) => page.evaluate((key) => {
    window.outcomes ??= {};
    window.outcomes[key] = 'pending';
    VessaPlugins.projectText('a.json', '{"a":1}', 100).then(
      (reply) => { window.outcomes[key] = `text ${reply.text}`; },
      (error) => { window.outcomes[key] = `${error.name} ${error.message}`; });
  }, name);
  const outcomes = () => page.evaluate(() => ({ ...window.outcomes }));
  const settled = (...names) => until(() => page.evaluate((keys) => keys.every((key) => window.outcomes[key] !== 'pending'), names));
  const held = (count) => until(() => page.evaluate((expected) => window.heldPosts.length === expected, count));
  const log = () => page.evaluate(() => window.workerLog);

  test('a request that takes 7 s stops the worker and aborts every request in flight', async () => {
    await page.clock.pauseAt(Date.now() + 60_000);
    await page.evaluate(() => { window.holdPosts = true; });
    await ask('first');
    await held(1);
    await ask('second');
    await held(2);
    await page.clock.runFor(6_999);
    assert.deepEqual(await outcomes(), { first: 'pending', second: 'pending' });
    await page.clock.runFor(1);
    await settled('first', 'second');
    assert.deepEqual(await outcomes(), { first: 'AbortError 格式插件运行超时', second: 'AbortError 格式插件运行超时' });
    assert.deepEqual(await log(), { started: 1, terminated: 1 });

    await page.evaluate(() => { window.holdPosts = false; });
    await ask('next');
    await settled('next');
    assert.equal((await outcomes()).next, 'text {"a":1}');
    assert.deepEqual(await log(), { started: 2, terminated: 1 });
  });

  test('the worker is stopped 45 s after its last reply, unless another request comes', async () => {
    await ask('warm');
    await settled('warm');
    await page.clock.runFor(30_000);
    await ask('later');
    await settled('later');
    await page.clock.runFor(44_999);
    assert.equal((await log()).terminated, 1);
    await page.clock.runFor(1);
    assert.deepEqual(await log(), { started: 2, terminated: 2 });
    await ask('after');
    await settled('after');
    assert.equal((await outcomes()).after, 'text {"a":1}');
    assert.equal((await log()).started, 3);
  });
});
