// The browser keeps the workspace in IndexedDB: a workspace larger than
// localStorage could hold, the move of a workspace an earlier version left in
// localStorage, and writes that fail, by storage or by the workspace limits,
// leaving the previous snapshot; a stored workspace beyond its limit is not read.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useServedPage } from './support/served.mjs';
import { committedWrites, readStoredText, seedWorkspace, storeText, watchWrites } from './support/workspace.mjs';

const legacyKey = 'vessa-markdown-workspace-v1';
const draft = (name, fields = {}) => ({
  name, mode: 'write', line: 1, sample: false, nativeId: null, dirty: true, media: [], source: `# ${name}`, ...fields,
});
const workspace = (...tabs) => JSON.stringify({ active: 0, tabs });

function shownTabs() {
  return [...document.querySelectorAll('#tabs .tab-name')].map((name) => name.title);
}

function shownToast() {
  const toast = document.getElementById('toast');
  return toast.hidden ? null : toast.textContent;
}

describe('the workspace in IndexedDB', () => {
  const served = useServedPage();
  let page;
  let problems;

  // A new tab that finds `stored` in the database and `legacy` under the old
  // key when it first loads; reloads keep what the page wrote.
  async function load({ stored = null, legacy = null } = {}) {
    await page?.close();
    page = await served.browser.context.newPage();
    problems = [];
    page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
    await page.addInitScript(seedWorkspace, [stored, legacy]);
    await page.addInitScript(watchWrites);
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
  }

  async function reload() {
    await page.reload({ waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
  }

  const storedText = () => page.evaluate(readStoredText);
  const legacyText = () => page.evaluate((key) => localStorage.getItem(key), legacyKey);
  const writes = () => page.evaluate(() => window.recorded.writes.length);

  async function typeAtEnd(text) {
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.insertText(text);
  }

  // Hides the page, which writes a checkpoint at once, and waits for it.
  async function hide() {
    const written = await writes();
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      delete document.visibilityState;
    });
    await committedWrites(page, written + 1);
  }

  test('a workspace of more than 5 MB comes back after a reload', async () => {
    await load();
    // Two files of 2.7 million characters (3.4 MB): together more than
    // localStorage holds, each well within the 8 MiB of one draft.
    const line = '北岸手记 · north shore notes\n';
    const text = (mark) => `# ${mark}\n${line.repeat(100000)}`;
    await page.setInputFiles('#file-input', ['甲.md', '乙.md'].map((name) => ({
      name, mimeType: 'text/markdown', buffer: Buffer.from(text(name)),
    })));
    await page.locator('#tabs .tab').nth(2).waitFor();
    await hide();
    const before = await storedText();
    assert.ok(before.length > 5_000_000, `${before.length} characters stored`);
    assert.deepEqual(JSON.parse(before).tabs.map((tab) => [tab.name, tab.source?.length ?? null]), [
      ['雾散之前.md', null], ['甲.md', text('甲.md').length], ['乙.md', text('乙.md').length],
    ]);

    await reload();
    assert.deepEqual(await page.evaluate(shownTabs), ['雾散之前.md', '甲.md', '乙.md']);
    await hide();
    assert.equal(await storedText(), before);
    assert.equal(await legacyText(), null);
    assert.deepEqual(problems, []);
  });

  describe('a workspace an earlier version left in localStorage', () => {
    const legacy = workspace(draft('旧草稿.md'), draft('第二篇.md', { mode: 'source' }));

    test('is restored, copied into the database as it was, and its key removed', async () => {
      await load({ legacy });
      assert.deepEqual(await page.evaluate(shownTabs), ['旧草稿.md', '第二篇.md']);
      assert.equal(await storedText(), legacy);
      assert.equal(await legacyText(), null);
      assert.equal(await writes(), 1);
    });

    test('is read only once: the next start restores from the database and writes nothing', async () => {
      await reload();
      assert.deepEqual(await page.evaluate(shownTabs), ['旧草稿.md', '第二篇.md']);
      assert.equal(await writes(), 0);
    });

    test('gives way to a workspace in the database, and its key is removed', async () => {
      await load({ stored: workspace(draft('新的.md')), legacy });
      assert.deepEqual(await page.evaluate(shownTabs), ['新的.md']);
      assert.equal(await legacyText(), null);
      assert.equal(await writes(), 0);
    });

    test('stays under its key when the copy cannot be written', async () => {
      await page?.close();
      page = await served.browser.context.newPage();
      await page.addInitScript(seedWorkspace, [null, legacy]);
      await page.addInitScript(watchWrites);
      await page.addInitScript(() => { window.refuseStorage = true; });
      await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
      await page.locator('#files .file').nth(3).waitFor();
      assert.deepEqual(await page.evaluate(shownTabs), ['雾散之前.md']);
      assert.match(await page.evaluate(shownToast), /^暂时无法读取上次工作区 · /);
      assert.equal(await legacyText(), legacy);
      assert.equal(await storedText(), null);
    });
  });

  describe('the workspace limits, and writes that fail', () => {
    // Each case: the workspace stored at start, and what breaks the next
    // checkpoint after a change to its first tab.
    const eightMiB = 8 * 1024 * 1024;
    // Three bytes a character: 1020 bytes, then 5 or 4 more.
    const name1025 = `${'名'.repeat(340)}a.mdx`;
    const cases = [
      ['the database refuses the write', workspace(draft('a.md')), '当前浏览器无法保存草稿',
        () => { window.refuseStorage = true; }],
      ['257 tabs', workspace(...Array.from({ length: 257 }, (_, index) => draft(`${index}.md`))),
        '打开的文档过多，无法恢复整个工作区'],
      ['a draft of 8 MiB and one byte', workspace(draft('a.md'), draft('b.txt', { mode: 'source', source: 'x'.repeat(eightMiB + 1) })),
        '草稿超过恢复上限'],
      ['a NUL character in a draft', workspace(draft('a.md')), '草稿超过恢复上限', null, '\0'],
      ['a name of 1025 bytes', workspace(draft('a.md'), draft(name1025)), '草稿超过恢复上限'],
      ['65 attachments', workspace(draft('a.md'), draft('b.md', {
        media: Array.from({ length: 65 }, (_, index) => ({
          id: index.toString(16).padStart(32, '0'), name: `${index}.png`, type: 'image/png', kind: 'image',
        })),
      })), '草稿超过恢复上限'],
      ['an attachment of type image/bmp', workspace(draft('a.md'), draft('b.md', {
        media: [{ id: 'a'.repeat(32), name: 'x.bmp', type: 'image/bmp', kind: 'image' }],
      })), '草稿超过恢复上限'],
    ];

    for (const [label, stored, message, refuse = null, typed = '改'] of cases) {
      test(label, async () => {
        await load({ stored });
        if (refuse) await page.evaluate(refuse);
        await typeAtEnd(typed);
        await page.waitForFunction(() => !document.getElementById('toast').hidden);
        assert.equal(await page.evaluate(shownToast), `无法保存恢复数据 · Error: ${message}`);
        assert.equal(await storedText(), stored);
      });
    }

    test('a draft of exactly 8 MiB and a name of 1024 bytes are stored', async () => {
      const stored = workspace(draft('a.md'), draft(`${'名'.repeat(340)}.mdx`, { mode: 'source', source: 'x'.repeat(eightMiB) }));
      await load({ stored });
      await typeAtEnd('改');
      await committedWrites(page, 1);
      const [first, second] = JSON.parse(await storedText()).tabs;
      assert.equal(first.source, '# a.md改');
      assert.equal(second.source.length, eightMiB);
    });

    // Stores an empty draft and eight texts of "x" that bring the whole
    // stored text to `bytes`, built in the page; answers the stored length.
    const storedLength = () => page.evaluate(`(${readStoredText})().then((text) => text.length)`);
    async function storeWorkspaceOf(bytes) {
      await page.evaluate(`(${storeText})((() => {
        const tab = (name, source) => ({ name, mode: 'source', line: 1, sample: false, nativeId: null, dirty: true, media: [], source });
        const names = Array.from({ length: 8 }, (_, index) => index + '.txt');
        const room = ${bytes} - JSON.stringify({ active: 0, tabs: [tab('a.md', ''), ...names.map((name) => tab(name, ''))] }).length;
        const each = Math.floor(room / 8);
        const texts = names.map((name, index) => tab(name, 'x'.repeat(index < 7 ? each : room - 7 * each)));
        return JSON.stringify({ active: 0, tabs: [tab('a.md', ''), ...texts] });
      })())`);
      return storedLength();
    }
    const limit = 64 * 1024 * 1024;

    test('a workspace of exactly 64 MiB is read; one that grows beyond is not stored', async () => {
      await load();
      assert.equal(await storeWorkspaceOf(limit), limit);
      await reload();
      assert.equal((await page.evaluate(shownTabs)).length, 9);
      assert.equal(await page.evaluate(shownToast), null);
      await typeAtEnd('一');
      await page.waitForFunction(() => !document.getElementById('toast').hidden);
      assert.equal(await page.evaluate(shownToast), '无法保存恢复数据 · Error: 工作区恢复数据超过 64 MiB');
      assert.equal(await storedLength(), limit);
    });

    test('a stored workspace beyond 64 MiB is not read', async () => {
      await load();
      assert.equal(await storeWorkspaceOf(limit + 1), limit + 1);
      await reload();
      assert.deepEqual(await page.evaluate(shownTabs), ['雾散之前.md']);
      assert.equal(await page.evaluate(shownToast), '暂时无法读取上次工作区 · Error: 工作区恢复数据超过 64 MiB');
    });

    test('after a refused write, the next start restores the previous snapshot', async () => {
      await load({ stored: workspace(draft('a.md')) });
      await page.evaluate(() => { window.refuseStorage = true; });
      await typeAtEnd('丢');
      await page.waitForFunction(() => !document.getElementById('toast').hidden);
      await page.evaluate(() => { window.refuseStorage = false; });
      await reload();
      const text = await page.evaluate(() => document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString());
      assert.equal(text, '# a.md');
    });
  });
});
