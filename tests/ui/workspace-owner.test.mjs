// Two tabs of the page in one profile: one owns the workspace, the other is
// told so, keeps editing without writing it, and can take it over; nothing
// either tab wrote is lost.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { useServedPage } from './support/served.mjs';
import { committedWrites, readStoredText, watchWrites } from './support/workspace.mjs';

// Longer than the 420 ms debounce, with room for a busy machine.
const settle = 700;
const elsewhere = '工作区已在另一个标签页中打开';
const moved = '工作区已移到另一个标签页';

function readTab() {
  const panel = document.getElementById('panel');
  return {
    tabs: [...document.querySelectorAll('#tabs .tab-name')].map((name) => name.title),
    active: document.querySelector('#tabs .tab.active .tab-name')?.title ?? null,
    dialog: panel.open ? document.getElementById('dialog-title').textContent : null,
    notice: document.querySelector('.workspace-notice')?.textContent ?? null,
  };
}

// One tab of the shared profile, with what it shows and what it wrote.
async function openTab(served) {
  const page = await served.browser.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
  await page.addInitScript(watchWrites);
  await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
  await page.locator('#files .file').nth(3).waitFor();
  const tab = {
    page,
    problems,
    shown: () => page.evaluate(readTab),
    stored: () => page.evaluate(readStoredText).then(JSON.parse),
    writes: () => page.evaluate(() => window.recorded.writes.length),
    // The text of the tab at `index` as its editor holds it.
    async text(index) {
      await page.locator('#tabs .tab-name').nth(index).click();
      return page.evaluate(() => document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString());
    },
    async newDraft(text) {
      await page.click('#new-button');
      await tab.type(text);
    },
    async type(text) {
      await page.focus('#content .cm-content');
      await page.keyboard.press('Control+End');
      await page.keyboard.insertText(text);
    },
    // Hides the page, which writes a checkpoint at once when it owns the
    // workspace, and waits for that write.
    async hide() {
      const written = await tab.writes();
      await page.evaluate(() => {
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
        delete document.visibilityState;
      });
      await committedWrites(page, written + 1);
    },
    // Runs `act`, which makes the page load again, and waits for the shell.
    async reloadBy(act) {
      await Promise.all([page.waitForEvent('load'), act()]);
      await page.locator('#files .file').nth(3).waitFor();
    },
  };
  return tab;
}

describe('one tab owns the workspace', () => {
  const served = useServedPage({ sharedWorkspace: true });
  let first;
  let second;

  test('a second tab is told, restores nothing and does not write the workspace', async () => {
    first = await openTab(served);
    await first.newDraft('甲的草稿');
    await first.hide();
    const before = await first.stored();

    second = await openTab(served);
    await second.page.locator('#panel[open]').waitFor();
    assert.deepEqual(await second.shown(), {
      tabs: ['雾散之前.md'],
      active: '雾散之前.md',
      dialog: elsewhere,
      notice: `${elsewhere} · 此处的修改不会保存到工作区接管工作区`,
    });
    await second.page.click('#dialog-body button:text-is("留在此标签页")');
    await second.newDraft('乙的草稿');
    // It may still download what it holds.
    await second.page.click('#toolbar-menu summary');
    const [download] = await Promise.all([second.page.waitForEvent('download'), second.page.click('#save-button')]);
    assert.equal(download.suggestedFilename(), '未命名-5.md');
    await second.page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      delete document.visibilityState;
    });
    await sleep(settle);
    assert.equal(await second.writes(), 0);
    assert.deepEqual(await first.stored(), before);
    assert.equal((await first.shown()).notice, null);
  });

  test('taking over moves the workspace and keeps the drafts of both tabs', async () => {
    // Typed after the last checkpoint: only the final one of the owner has it.
    await first.type('，补上');
    await second.reloadBy(() => second.page.click('.workspace-notice button'));

    assert.deepEqual(await first.shown().then(({ dialog, notice }) => ({ dialog, notice })), {
      dialog: moved, notice: `${moved} · 此处的修改不会保存到工作区接管工作区`,
    });
    const shown = await second.shown();
    assert.deepEqual(shown, {
      tabs: ['雾散之前.md', '未命名-5.md', '未命名-5.md'], active: '未命名-5.md', dialog: null, notice: null,
    });
    assert.equal(await second.text(1), '甲的草稿，补上');
    assert.equal(await second.text(2), '乙的草稿');

    // The new owner writes; the former one no longer does.
    await second.type('。');
    await second.hide();
    assert.equal((await second.stored()).tabs[2].source, '乙的草稿。');
    const firstWrites = await first.writes();
    await first.page.click('#dialog-body button:text-is("留在此标签页")');
    await first.type('，之后');
    await sleep(settle);
    assert.equal(await first.writes(), firstWrites);
    assert.deepEqual([...first.problems, ...second.problems], []);
  });

  test('a reloaded owner keeps the workspace, and the former owner can take it back', async () => {
    await second.reloadBy(() => second.page.reload());
    assert.deepEqual(await second.shown(), {
      tabs: ['雾散之前.md', '未命名-5.md', '未命名-5.md'], active: '未命名-5.md', dialog: null, notice: null,
    });
    await second.type('！');
    await second.hide();

    // What the first tab typed after it let go joins as a tab of its own,
    // and stays the active one.
    await first.reloadBy(() => first.page.click('.workspace-notice button'));
    assert.equal((await second.shown()).dialog, moved);
    const drafts = ['甲的草稿，补上', '乙的草稿。！', '甲的草稿，补上，之后'];
    const { tabs, dialog } = await first.shown();
    assert.deepEqual({ tabs, dialog }, { tabs: ['雾散之前.md', '未命名-5.md', '未命名-5.md', '未命名-5.md'], dialog: null });
    assert.equal(await first.page.evaluate(() => document.querySelectorAll('#tabs .tab')[3].classList.contains('active')), true);
    assert.deepEqual((await first.stored()).tabs.map((tab) => tab.source).slice(1), drafts);

    // Back again from the dialog: the drafts the other tab already holds are
    // not added twice.
    await second.reloadBy(() => second.page.click('#dialog-body button:text-is("接管工作区")'));
    assert.equal((await first.shown()).dialog, moved);
    assert.deepEqual((await second.stored()).tabs.map((tab) => tab.source).slice(1), drafts);
    assert.equal((await second.shown()).tabs.length, 4);
    assert.deepEqual([...first.problems, ...second.problems], []);
  });
});

describe('without Web Locks', () => {
  const served = useServedPage({ sharedWorkspace: true });

  test('every tab owns the workspace, as a single tab does', async () => {
    const withoutLocks = () => Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });
    await served.browser.context.addInitScript(withoutLocks);
    const first = await openTab(served);
    await first.newDraft('甲');
    await first.hide();
    const second = await openTab(served);
    assert.deepEqual(await second.shown(), { tabs: ['雾散之前.md', '未命名-5.md'], active: '未命名-5.md', dialog: null, notice: null });
    await second.type('乙');
    await second.hide();
    assert.equal((await first.stored()).tabs[1].source, '甲乙');
  });
});
