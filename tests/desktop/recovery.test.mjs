// Workspace recovery on the real app: a closed window, a killed process and
// a refused snapshot, each across restarts that share one data directory.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { useRestarts } from './lib/fixture.mjs';
import { finishPanel, keysFor, waitForPanel } from './lib/panels.mjs';
import { waitFor } from './lib/wait.mjs';

// Each test keeps one data directory across its restarts.
const scratch = mkdtempSync(join(tmpdir(), 'vessa-recovery-'));

const tooMany = '打开的文档过多，无法恢复整个工作区';

// What the page shows of its tabs and the active record.
function readShown() {
  const content = document.querySelector('#content .cm-content');
  const toast = document.getElementById('toast');
  return {
    tabs: [...document.querySelectorAll('#tabs .tab-name')].map((name) => name.title),
    active: document.querySelector('#tabs .tab.active .tab-name')?.title ?? null,
    mode: document.getElementById('modes').dataset.selection,
    dirty: !document.getElementById('dirty').hidden,
    text: content ? content.cmTile.root.view.state.doc.toString() : null,
    toast: toast.hidden ? null : toast.textContent,
  };
}

// Runs in the page: counts the toasts shown, and records each key press and
// each checkpoint command (with the workspace it carries) with wall-clock
// times. While \`holding\` is set, checkpoints wait for \`release()\`.
const watchPage = `
  window.recorded = { toasts: [], keys: [], checkpoints: [] };
  new MutationObserver((records) => {
    for (const record of records) for (const node of record.addedNodes) window.recorded.toasts.push(node.textContent);
  }).observe(document.getElementById('toast'), { childList: true });
  document.addEventListener('keydown', () => window.recorded.keys.push(Date.now()), true);
  const next = window.fetch;
  window.fetch = function (resource, init) {
    if (String(resource) !== 'ipc://localhost/checkpoint_workspace') return next.call(this, resource, init);
    const entry = { sent: Date.now(), workspace: JSON.parse(new TextDecoder().decode(init.body)).workspace };
    window.recorded.checkpoints.push(entry);
    const send = () => next.call(this, resource, init).then((response) => {
      entry.answered = Date.now();
      entry.ok = response.ok;
      return response;
    });
    if (!window.holding) return send();
    return new Promise((resolve) => {
      window.release = () => resolve(send());
    });
  };`;

describe('workspace recovery in the desktop app', () => {
  const restarts = useRestarts();
  let x;
  let app;
  let window;
  after(() => rmSync(scratch, { recursive: true, force: true }));

  let dataHome;
  function useDataHome() {
    dataHome = mkdtempSync(join(scratch, 'data-'));
    return dataHome;
  }

  // Starts the app and waits until the restored workspace is on screen.
  async function start() {
    ({ app, window } = await restarts.start({ dataHome }));
    x = restarts.x;
    await app.session.execute(watchPage);
  }
  const closeWindow = restarts.closeWindow;

  const run = (script) => app.session.execute(script);
  const shown = () => run(`return (${readShown})()`);
  const click = (selector) => run(`document.querySelector(${JSON.stringify(selector)}).click()`);
  const openTab = (name) => click(`#tabs .tab-name[title="${name}"]`);
  // Polls until what the page shows passes `check`.
  const showing = (what, check) => waitFor(what, shown, check);
  // Returns once the page has every key: the web view hands them over one at
  // a time, and a close request sent meanwhile would overtake the rest.
  const typeAtEnd = async (text) => {
    await run("document.querySelector('#content .cm-content').focus()");
    await x.key(window.id, 'ctrl+End', ...keysFor(text));
    await showing(JSON.stringify(text), (now) => now.text.endsWith(text));
  };
  const recorded = () => run('return window.recorded');

  test('tabs edited just before the window closes come back after a restart', async () => {
    useDataHome();
    await start();
    await typeAtEnd(' end');
    await click('#new-button');
    await typeAtEnd('alpha one');
    await click('#new-button');
    await typeAtEnd('beta two');
    await click('#modes [data-mode="source"]');
    await openTab('未命名-5.md');
    // No pause: the last edits reach the store only through the close flow.
    await closeWindow();

    await start();
    const restored = await shown();
    assert.deepEqual(restored.tabs, ['雾散之前.md', '未命名-5.md', '未命名-6.md']);
    assert.deepEqual(restored.active, '未命名-5.md');
    const visit = async (name) => {
      await openTab(name);
      const { mode, dirty, text } = await shown();
      return { mode, dirty, text };
    };
    const note = await visit('雾散之前.md');
    assert.ok(note.text.endsWith('补拍北面的岸线。 end'));
    assert.deepEqual({ ...note, text: null }, { mode: 'write', dirty: true, text: null });
    assert.deepEqual(await visit('未命名-5.md'), { mode: 'write', dirty: true, text: 'alpha one' });
    assert.deepEqual(await visit('未命名-6.md'), { mode: 'source', dirty: true, text: 'beta two' });
  });

  test('a dirty tab of a file still meets a conflict after a restart when the file changed', async () => {
    useDataHome();
    const dir = mkdtempSync(join(scratch, 'files-'));
    const file = join(dir, 'note.md');
    writeFileSync(file, '# note\n\nfirst\n');
    await start();
    const known = (await x.windows(app.pid)).map((shown) => shown.id);
    await click('#open-button');
    const panel = await waitForPanel(x, app.pid, known);
    await finishPanel(x, app.pid, panel.id, ['ctrl+l', ...keysFor(file)], 'Return');
    // The panel goes before the page has the file open; keys typed earlier
    // land in the tab that was open before.
    await showing('note.md open', (now) => now.active === 'note.md' && now.text === '# note\n\nfirst\n');
    await typeAtEnd('mine');
    await closeWindow();

    writeFileSync(file, '# note\n\nchanged on disk\n');
    await start();
    const restored = await shown();
    assert.deepEqual(restored, {
      tabs: ['雾散之前.md', 'note.md'], active: 'note.md', mode: 'write', dirty: true, text: '# note\n\nfirst\nmine', toast: null,
    });
    // The save goes through the File menu's accelerator to the shell's save.
    await x.key(window.id, 'ctrl+s');
    await waitFor('the conflict dialog', () => run("return document.getElementById('panel').open"));
    assert.equal(await run("return document.getElementById('dialog-title').textContent"), '磁盘文件已更改');
    assert.equal(readFileSync(file, 'utf8'), '# note\n\nchanged on disk\n');
  });

  test('changes made while a checkpoint is in flight go out as exactly one more', async () => {
    useDataHome();
    await start();
    await click('#new-button');
    await run('window.holding = true');
    await typeAtEnd('a');
    await sleep(700);
    // Ten keys over 800 ms: the debounce fires at least once meanwhile.
    await typeAtEnd('bcdefghijk');
    await sleep(700);
    await run('window.holding = false; window.release()');
    await sleep(700);
    const { checkpoints } = await recorded();
    assert.deepEqual(checkpoints.map(({ workspace }) => workspace.tabs.at(-1).source), ['a', 'abcdefghijk']);
  });

  test('a killed app comes back with the text of at most 420 ms and one checkpoint before the kill', async () => {
    useDataHome();
    await start();
    await click('#new-button');
    const typed = 'thequickbrownfoxjumpsoverthelazydogpackmyboxwithfivedozenliquorjugs';
    await run("document.querySelector('#content .cm-content').focus()");
    const typing = x.key(window.id, ...keysFor(typed)).catch(() => {});
    await sleep(3000);
    const { keys, checkpoints } = await recorded();
    const killedAt = Date.now();
    process.kill(app.pid, 'SIGKILL');
    // Keys still on their way must not reach the next start.
    await typing;
    await app.stop();

    await start();
    const { text, active } = await shown();
    assert.equal(active, '未命名-5.md');
    assert.equal(text, typed.slice(0, text.length));
    const longest = Math.max(...checkpoints.filter(({ answered }) => answered).map(({ sent, answered }) => answered - sent));
    // Slack for the page's timer and the key's way from keydown into the text.
    const oldest = killedAt - 420 - longest - 100;
    const required = keys.filter((at) => at <= oldest).length;
    assert.ok(
      text.length >= required,
      `${text.length} characters back; ${required} typed by ${killedAt - oldest} ms before the kill, ${keys.length} in all`,
    );
    assert.ok(checkpoints.length >= 5, `${checkpoints.length} checkpoints while typing`);
  });

  test('with 257 tabs the refusal is shown once, the close stays open, and one tab less recovers', async () => {
    const dataHome = useDataHome();
    await start();
    await app.session.setScriptTimeout(120000);
    for (let made = 0; made < 256; made += 32) {
      await run("for (let i = 0; i < 32; i++) document.getElementById('new-button').click()");
    }
    await sleep(1000);
    await typeAtEnd('abc');
    await sleep(1000);
    await typeAtEnd('def');
    await sleep(1000);
    const { toasts, checkpoints } = await recorded();
    assert.deepEqual(toasts, [`无法保存恢复数据 · ${tooMany}`]);
    assert.ok(checkpoints.filter(({ ok }) => ok === false).length >= 3, JSON.stringify(checkpoints));
    // The store keeps the last snapshot it accepted.
    const stored = () => JSON.parse(readFileSync(join(dataHome, 'app.vessa.editor/workspace-v1.json'), 'utf8'));
    const accepted = stored().tabs;
    assert.ok(accepted.length <= 256 && accepted.at(-1).source !== 'abcdef', `${accepted.length} tabs stored`);

    await x.close(window.id);
    await sleep(1000);
    assert.equal((await shown()).toast, `暂时无法保存恢复数据 · ${tooMany}`);
    assert.ok(app.alive());

    // A clean draft closes without asking.
    await click('#tabs .tab:nth-child(2) .tab-close');
    await sleep(1000);
    assert.deepEqual([stored().tabs.length, stored().tabs.at(-1).source], [256, 'abcdef']);
    await closeWindow();
  });
});
