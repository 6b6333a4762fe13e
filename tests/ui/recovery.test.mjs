// Workspace recovery in browser mode: the snapshot kept in IndexedDB, its
// rebuild at page load, the debounce and the storage failure toast, all on the
// real page in Chromium.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { newTab } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';
import { committedWrites, readStoredText, seedWorkspace, watchWrites } from './support/workspace.mjs';

// Longer than the 420 ms debounce, with room for a busy machine.
const settle = 700;

const travelNote = '# 雾散之前\n北岸手记 · 11 月 24 日';
const settingsSample = '# Vessa Markdown 工作台设置\nworkspace: 本机工作区\nappearance:\n  theme: paper\n  outline: true\n'
  + 'formats:\n  - markdown\n  - json\n  - yaml\n';

// What the page shows of its tabs and the active record.
function readShown() {
  const content = document.querySelector('#content .cm-content');
  const textarea = document.querySelector('#content textarea');
  const toast = document.getElementById('toast');
  return {
    tabs: [...document.querySelectorAll('#tabs .tab-name')].map((name) => name.title),
    active: document.querySelector('#tabs .tab.active .tab-name')?.title ?? null,
    files: [...document.querySelectorAll('#files .file')].map((item) => item.title),
    mode: document.getElementById('modes').dataset.selection,
    status: document.getElementById('status').textContent,
    text: content ? content.cmTile.root.view.state.doc.toString() : textarea?.value ?? null,
    large: Boolean(document.querySelector('#content .large-bar')),
    line: document.querySelector('#content .large-bar .field')?.value ?? null,
    empty: Boolean(document.querySelector('#content .editor-empty')),
    toast: toast.hidden ? null : toast.textContent,
  };
}

// Runs in the page before its scripts: counts the toasts, and records every
// key press with its time.
function watchPage() {
  window.recorded ??= {};
  Object.assign(window.recorded, { toasts: [], keys: [] });
  document.addEventListener('keydown', () => window.recorded.keys.push({ down: performance.now() }), true);
  document.addEventListener('keyup', () => { window.recorded.keys.at(-1).up = performance.now(); }, true);
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) window.recorded.toasts.push(node.textContent);
      }
    }).observe(document.getElementById('toast'), { childList: true });
  });
}

describe('workspace recovery in the browser', () => {
  const served = useServedPage();
  let page;
  let problems;

  // A new tab whose storage holds `stored` (a text, or nothing) when it first
  // loads; reloads keep whatever the page itself wrote.
  async function load(stored = null) {
    await page?.close();
    ({ page, problems } = await newTab(served.browser.context));
    await page.addInitScript(seedWorkspace, [stored, null]);
    await page.addInitScript(watchWrites);
    await page.addInitScript(watchPage);
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
  }

  const shown = () => page.evaluate(readShown);
  const storedText = () => page.evaluate(readStoredText);
  const stored = () => storedText().then(JSON.parse);
  const recorded = () => page.evaluate(() => window.recorded);
  const openFile = (name) => page.click(`#files .file[title="${name}"]`);
  const openTab = (name) => page.click(`#tabs .tab-name[title="${name}"]`);
  const setMode = (mode) => page.click(`#modes [data-mode="${mode}"]`);

  async function typeAtEnd(text) {
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(text);
  }

  // The page as it is hidden: the checkpoint is written at once.
  async function hide() {
    const written = await page.evaluate(() => window.recorded.writes.length);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      delete document.visibilityState;
    });
    await committedWrites(page, written + 1);
  }

  describe('a round trip through a reload', () => {
    let before;

    test('stores every open tab in order, with text only where it cannot be had again', async () => {
      await load();
      await typeAtEnd('\n补一句。');
      await openFile('接口样例.json');
      await setMode('source');
      await page.click('#new-button');
      await typeAtEnd('草稿一');
      await page.setInputFiles('#file-input', {
        name: 'crlf.md', mimeType: 'text/markdown', buffer: Buffer.from('\uFEFF# 行尾\r\n\r\n第一行\r\n'),
      });
      await typeAtEnd('改');
      await page.click('#new-button');
      await typeAtEnd('second draft');
      await setMode('split');
      await openTab('接口样例.json');
      await hide();

      const text = await storedText();
      before = JSON.parse(text);
      assert.deepEqual(Object.keys(before), ['active', 'tabs']);
      for (const tab of before.tabs) {
        assert.deepEqual(Object.keys(tab), ['name', 'mode', 'line', 'sample', 'nativeId', 'dirty', 'media', 'source']);
      }
      const entry = (name, mode, sample, dirty, source) => ({ name, mode, line: 1, sample, nativeId: null, dirty, media: [], source });
      const [note, ...rest] = before.tabs;
      assert.ok(note.source.endsWith('沿防波堤走到灯塔，补拍北面的岸线。\n补一句。'));
      assert.deepEqual(rest, [
        entry('接口样例.json', 'source', true, false, null),
        entry('未命名-5.md', 'write', false, true, '草稿一'),
        entry('crlf.md', 'write', false, true, '\uFEFF# 行尾\r\n\r\n第一行\r\n改'),
        entry('未命名-7.md', 'split', false, true, 'second draft'),
      ]);
      assert.deepEqual({ ...note, source: null }, entry('雾散之前.md', 'write', true, true, null));
      assert.equal(before.active, 1);
    });

    test('a reload brings back the tabs, the active one, modes, texts and line endings', async () => {
      await page.reload({ waitUntil: 'load' });
      await page.locator('#tabs .tab').nth(4).waitFor();
      const restored = await shown();
      assert.deepEqual(restored.tabs, ['雾散之前.md', '接口样例.json', '未命名-5.md', 'crlf.md', '未命名-7.md']);
      // The samples come back into their own records: no second entry per name.
      assert.deepEqual(restored.files, [
        '雾散之前.md', '接口样例.json', '工作台配置.yaml', '试验笔记.md', '未命名-5.md', 'crlf.md', '未命名-7.md',
      ]);
      assert.equal(restored.active, '接口样例.json');
      assert.equal(restored.mode, 'source');
      assert.equal(restored.toast, null);

      const visit = async (name) => {
        await openTab(name);
        const { mode, text, status } = await shown();
        return { mode, text, status };
      };
      const note = await visit('雾散之前.md');
      assert.ok(note.text.startsWith(travelNote) && note.text.endsWith('\n补一句。'));
      assert.equal(note.mode, 'write');
      assert.match(note.status, /有编辑/);
      assert.deepEqual(await visit('crlf.md'), { mode: 'write', text: '# 行尾\n\n第一行\n改', status: 'Markdown · CRLF · 有编辑' });
      assert.deepEqual(await visit('未命名-7.md'), { mode: 'split', text: 'second draft', status: 'Markdown · LF · 有编辑' });
      await openTab('接口样例.json');
      await hide();
      assert.deepEqual(await stored(), before);
      assert.deepEqual(problems, []);
    });
  });

  describe('what a stored workspace restores to', () => {
    const draft = (name, fields = {}) => ({
      name, mode: 'write', line: 1, sample: false, nativeId: null, dirty: true, media: [], source: `# ${name}`, ...fields,
    });
    const media = (name, type, kind) => ({ id: name.charCodeAt(0).toString(16).padStart(32, '0'), name, type, kind });

    test('an unknown mode gives source, line 0 gives line 1', async () => {
      await load(JSON.stringify({ active: 0, tabs: [draft('a.md', { mode: 'preview', line: 0 })] }));
      assert.equal((await shown()).mode, 'source');
      await hide();
      assert.deepEqual((await stored()).tabs, [draft('a.md', { mode: 'source', line: 1 })]);
    });

    test('a changed sample restores into its record, dirty, with the stored text', async () => {
      const tab = draft('接口样例.json', { sample: true, mode: 'split', source: '{"a": 1}\n' });
      await load(JSON.stringify({ active: 0, tabs: [tab] }));
      const { files, tabs, text, status } = await shown();
      assert.deepEqual({ files: files.length, tabs, text }, { files: 4, tabs: ['接口样例.json'], text: '{"a": 1}\n' });
      assert.match(status, /有编辑/);
    });

    test('a sample without text restores the sample text, clean', async () => {
      const tab = draft('工作台配置.yaml', { sample: true, dirty: false, mode: 'source', source: null });
      await load(JSON.stringify({ active: 0, tabs: [tab] }));
      const { files, text, status } = await shown();
      assert.deepEqual({ files: files.length, text }, { files: 4, text: settingsSample });
      assert.doesNotMatch(status, /有编辑/);
      await hide();
      assert.deepEqual((await stored()).tabs, [tab]);
    });

    test('a sample stored twice takes one tab and a record of its own for the other', async () => {
      const tab = draft('雾散之前.md', { sample: true, source: '# 一' });
      await load(JSON.stringify({ active: 1, tabs: [tab, { ...tab, source: '# 二' }] }));
      const { tabs, files, text } = await shown();
      assert.deepEqual({ tabs, files: files.length, text }, { tabs: ['雾散之前.md', '雾散之前.md'], files: 5, text: '# 二' });
    });

    test('an active position beyond the tabs activates the first', async () => {
      await load(JSON.stringify({ active: 7, tabs: [draft('a.md'), draft('b.md'), draft('c.md')] }));
      assert.deepEqual(await shown().then(({ tabs, active }) => ({ tabs, active })), { tabs: ['a.md', 'b.md', 'c.md'], active: 'a.md' });
    });

    test('an attachment entry lacking a key is dropped, the others kept', async () => {
      const kept = [media('a.png', 'image/png', 'image'), media('c.mp3', 'audio/mpeg', 'audio')];
      const { kind, ...kindless } = media('b.png', 'image/png', 'image');
      await load(JSON.stringify({
        active: 0,
        tabs: [draft('text.md'), draft('pictures.md', { media: [kept[0], kindless, { ...kept[1], type: '' }, kept[1]] })],
      }));
      await hide();
      assert.deepEqual((await stored()).tabs[1].media, kept);
    });

    test('entries without a name are skipped', async () => {
      await load(JSON.stringify({ active: 0, tabs: [null, 'x.md', { ...draft('x.md'), name: 5 }, draft('kept.md')] }));
      assert.deepEqual((await shown()).tabs, ['kept.md']);
    });

    test('a session id is not taken in the browser, which has no host to hold it', async () => {
      await load(JSON.stringify({ active: 0, tabs: [draft('bound.md', { nativeId: 3 })] }));
      await hide();
      assert.deepEqual((await stored()).tabs, [draft('bound.md')]);
    });

    test('an empty tab list restores to no open tab', async () => {
      await load(JSON.stringify({ active: 0, tabs: [] }));
      const { tabs, empty, status } = await shown();
      assert.deepEqual({ tabs, empty, status }, { tabs: [], empty: true, status: '无打开文档' });
      await hide();
      assert.deepEqual(await stored(), { active: 0, tabs: [] });
    });

    // 98,304 lines of one three-byte character: 393,216 bytes in half as many
    // code units, so only a count of UTF-8 bytes makes it large.
    test('a text of 393,216 UTF-8 bytes is large, one byte less is not', async () => {
      const large = '甲\n'.repeat(98304);
      await load(JSON.stringify({ active: 0, tabs: [draft('big.md', { source: large, line: 0 }), draft('small.md', { source: large.slice(0, -1) })] }));
      assert.deepEqual(await shown().then(({ large: isLarge, line, mode }) => ({ isLarge, line, mode })), { isLarge: true, line: '1', mode: 'source' });
      await openTab('small.md');
      assert.equal((await shown()).large, false);
    });

    test('names of files that could not be reopened are shown', async () => {
      await load(JSON.stringify({ active: 0, tabs: [draft('a.md')], missing: ['甲.md', '乙.md'] }));
      assert.equal((await shown()).toast, '未能重开 甲.md、乙.md');
    });

    const defaults = { tabs: ['雾散之前.md'], active: '雾散之前.md' };

    test('stored text that is not JSON: a toast, the default tabs, the text left until the next change', async () => {
      await load('{"tabs": [');
      const { tabs, active, toast } = await shown();
      assert.deepEqual({ tabs, active }, defaults);
      assert.match(toast, /^暂时无法读取上次工作区 · SyntaxError: /);
      await sleep(settle);
      assert.equal(await storedText(), '{"tabs": [');
      await typeAtEnd('!');
      await committedWrites(page, 1);
      assert.deepEqual((await stored()).tabs.map((tab) => tab.name), ['雾散之前.md']);
    });

    test('a stored value without a tab list leaves the default tabs without a word', async () => {
      for (const text of ['null', '{"tabs": {}}', '[]']) {
        await load(text);
        const { tabs, active, toast } = await shown();
        assert.deepEqual({ tabs, active, toast }, { ...defaults, toast: null }, text);
      }
    });
  });

  describe('timed checkpoints', () => {
    test('nothing is written at start-up; a burst is written 420 ms after its first change', async () => {
      await load(JSON.stringify({ active: 0, tabs: [{ name: 'a.md', mode: 'write', line: 1, sample: false, nativeId: null, dirty: true, media: [], source: '' }] }));
      await sleep(settle);
      assert.deepEqual((await recorded()).writes, []);

      await page.focus('#content .cm-content');
      await page.keyboard.type('abcdefghijkl', { delay: 90 });
      await sleep(settle);
      const { writes, keys } = await recorded();
      const first = keys[0].down;
      const last = keys.at(-1).down;
      assert.ok(last - first > 900, `the burst lasted ${last - first} ms`);
      // Debounced from the last change, the first write would come after the burst.
      assert.ok(writes[0].at - first >= 419 && writes[0].at < last, `first write ${writes[0].at - first} ms after the first key`);
      for (const [index, write] of writes.entries()) {
        if (index > 0) assert.ok(write.at - writes[index - 1].at >= 419);
        // Each holds the text of its moment: every key released before it,
        // perhaps the one being pressed.
        const { source } = JSON.parse(write.value).tabs[0];
        const released = keys.filter(({ up }) => up < write.at).length;
        const pressed = keys.filter(({ down }) => down < write.at).length;
        assert.ok(source.length >= released && source.length <= pressed, `${source} at ${write.at - first} ms`);
        assert.equal(source, 'abcdefghijkl'.slice(0, source.length));
      }
      assert.equal(JSON.parse(writes.at(-1).value).tabs[0].source, 'abcdefghijkl');
    });

    test('a refusing store is reported once, and again only after a timed write succeeded', async () => {
      await load();
      const message = '无法保存恢复数据 · Error: 当前浏览器无法保存草稿';
      const typeAndWait = async (text) => {
        await typeAtEnd(text);
        await sleep(settle);
      };
      await page.evaluate(() => { window.refuseStorage = true; });
      await typeAndWait('a');
      await typeAndWait('b');
      assert.deepEqual((await recorded()).toasts, [message]);
      await page.evaluate(() => { window.refuseStorage = false; });
      await typeAndWait('c');
      await committedWrites(page, 1);
      assert.ok((await stored()).tabs[0].source.endsWith('abc'));
      await page.evaluate(() => { window.refuseStorage = true; });
      await typeAndWait('d');
      assert.deepEqual((await recorded()).toasts, [message, message]);
    });
  });
});
