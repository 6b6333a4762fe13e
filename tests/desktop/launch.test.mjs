// Files reaching the app from outside: the command line, a second launch
// (handed to the running instance over a private session bus, or refused on
// the data directory when there is no bus) and a drop from another program.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterEach, describe, test } from 'node:test';
import { runApp } from './lib/app.mjs';
import { startBus } from './lib/bus.mjs';
import { useRestarts } from './lib/fixture.mjs';
import { waitFor } from './lib/wait.mjs';

const dataDirName = 'app.vessa.editor';
const unsupported = '支持 Markdown、TXT、JSON、YAML、CSV 和 TSV';

// What the page shows: its tabs, the active one's text, the toast, where it is.
function readShown() {
  const content = document.querySelector('#content .cm-content');
  const toast = document.getElementById('toast');
  return {
    tabs: [...document.querySelectorAll('#tabs .tab-name')].map((name) => name.title),
    active: document.querySelector('#tabs .tab.active .tab-name')?.title ?? null,
    text: content ? content.cmTile.root.view.state.doc.toString() : null,
    toast: toast.hidden ? null : toast.textContent,
    location: location.href,
  };
}

describe('files handed to the desktop app', () => {
  const restarts = useRestarts();
  let app;
  let bus;
  let dir;
  afterEach(() => {
    bus?.stop();
    bus = null;
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  // A fresh folder with the given files in it.
  function folder(files) {
    dir = mkdtempSync(join(tmpdir(), 'vessa-launch-'));
    for (const [name, text] of Object.entries(files)) writeFileSync(join(dir, name), text);
    return dir;
  }

  const shown = () => app.session.execute(`return (${readShown})()`);

  const waitForShown = (what, accept) => waitFor(what, shown, accept);

  test('a file on the command line opens as a tab, resolved against the working directory', async () => {
    const cwd = folder({ 'notes.md': '# Notes\n\nFrom the shell.\n', 'page.html': '<p>' });
    mkdirSync(join(cwd, 'sub'));
    ({ app } = await restarts.start({ cwd: join(cwd, 'sub'), args: ['../notes.md', '--', '../page.html'] }));
    const state = await waitForShown('notes.md open', ({ active, toast }) => active === 'notes.md' && toast !== null);
    assert.equal(state.text, '# Notes\n\nFrom the shell.\n');
    assert.equal(state.tabs.filter((name) => name === 'notes.md').length, 1);
    assert.equal(state.toast, `未打开 page.html（${unsupported}）`);
  });

  test('a second launch hands its file to the running instance over the session bus and exits 0', async () => {
    const cwd = folder({ 'first.md': 'first\n', 'second.md': 'second\n' });
    bus = await startBus();
    ({ app } = await restarts.start({ cwd, bus: bus.address, args: ['first.md'] }));
    await waitForShown('first.md open', ({ active }) => active === 'first.md');

    // Asking for the version never goes near the bus or the running window.
    const version = await runApp(restarts.display.name, { dataHome: app.dataHome, bus: bus.address, args: ['--version'] });
    assert.deepEqual(version, { code: 0, stdout: 'Vessa Markdown 0.1.4\n', stderr: '' });

    const second = await runApp(restarts.display.name, { dataHome: app.dataHome, bus: bus.address, cwd, args: ['second.md'] });
    assert.deepEqual(second, { code: 0, stdout: '', stderr: '' });
    const state = await waitForShown('second.md open', ({ active }) => active === 'second.md');
    assert.equal(state.text, 'second\n');
    assert.ok(state.tabs.includes('first.md'));

    // Without files a later launch only brings the running window forward.
    const bare = await runApp(restarts.display.name, { dataHome: app.dataHome, bus: bus.address });
    assert.deepEqual(bare, { code: 0, stdout: '', stderr: '' });
    assert.ok(app.alive());
    assert.equal((await restarts.x.windows(app.pid)).length, 1);
    assert.deepEqual((await shown()).tabs, state.tabs);
  });

  test('without a bus a second launch is refused on the data directory and leaves it untouched', async () => {
    const cwd = folder({ 'other.md': 'other\n' });
    ({ app } = await restarts.start({ dataHome: join(cwd, 'data') }));
    // The first instance's checkpoints pass until it has written its workspace
    // file, then wait for good: from there on only another process could
    // change the file.
    await app.session.execute(`
      window.checkpointsInFlight = 0;
      window.holdCheckpoints = false;
      const next = window.fetch;
      window.fetch = function (resource, init) {
        if (String(resource) !== 'ipc://localhost/checkpoint_workspace') return next.call(this, resource, init);
        if (window.holdCheckpoints) return new Promise(() => {});
        window.checkpointsInFlight += 1;
        return next.call(this, resource, init).finally(() => { window.checkpointsInFlight -= 1; });
      };
      document.getElementById('new-button').click();`);
    const dataDir = join(app.dataHome, dataDirName);
    const workspace = join(dataDir, 'workspace-v1.json');
    await waitFor('the workspace file', () => {
      try {
        return readFileSync(workspace, 'utf8').includes('未命名-');
      } catch {
        return false;
      }
    });
    await app.session.execute('window.holdCheckpoints = true;');
    await waitFor('the last checkpoint', async () => (await app.session.execute('return window.checkpointsInFlight')) === 0);
    // A checkpoint's temporary, as a crash between write and rename leaves it.
    writeFileSync(join(dataDir, '.tmpAbC123'), 'half');
    const before = { text: readFileSync(workspace), mtime: statSync(workspace).mtimeMs, names: readdirSync(dataDir).sort() };

    const second = await runApp(restarts.display.name, { dataHome: app.dataHome, cwd, args: ['other.md'] });
    assert.equal(second.code, 3);
    assert.equal(second.stderr, `Vessa Markdown 已在运行：数据目录 ${dataDir} 正被另一个进程使用\n`);
    assert.deepEqual(readFileSync(workspace), before.text);
    assert.equal(statSync(workspace).mtimeMs, before.mtime);
    assert.deepEqual(readdirSync(dataDir).sort(), before.names);
    assert.ok(app.alive());
    assert.ok(!(await shown()).tabs.includes('other.md'));
  });

  test('files dropped on the window open like launch files; the page stays where it is', async () => {
    const files = folder({ 'dropped.md': 'dropped\n', 'page.html': '<p>' });
    ({ app } = await restarts.start());
    const before = await shown();
    const { window } = restarts;
    const uris = [pathToFileURL(join(files, 'dropped.md')).href, pathToFileURL(join(files, 'page.html')).href, 'sftp://elsewhere/remote.md'];
    await restarts.x.drop(window.id, window.x + window.width / 2, window.y + window.height / 2, ...uris);
    const state = await waitForShown('dropped.md open', ({ active, toast }) => active === 'dropped.md' && toast !== null);
    assert.equal(state.text, 'dropped\n');
    assert.equal(state.toast, `未打开 page.html（${unsupported}）、sftp://elsewhere/remote.md（不是本机文件）`);
    assert.equal(state.location, before.location);
  });

  test('a drop while another file action waits on the host opens once that action ends', async () => {
    const files = folder({ 'late.md': 'late\n' });
    ({ app } = await restarts.start());
    const { window } = restarts;
    // The open panel's command stays unanswered until released; the page
    // counts its requests for handed files and the events it hears.
    await app.session.execute(`
      window.handedRequests = 0;
      window.openEvents = 0;
      VessaHost.listen('desktop-open-files', () => { window.openEvents += 1; });
      const next = window.fetch;
      window.fetch = function (resource, init) {
        const command = String(resource).replace('ipc://localhost/', '');
        if (command === 'open_handed_files') window.handedRequests += 1;
        if (command !== 'open_documents') return next.call(this, resource, init);
        return new Promise((resolve) => {
          window.releaseOpen = () => resolve(new Response('{"files":[],"errors":[]}', {
            headers: { 'Content-Type': 'application/json' },
          }));
        });
      };`);
    // A click while the start-up's own request for handed files is still out
    // is dropped like any file action then: click until the panel's command
    // is the one in flight.
    await waitFor('the open panel command in flight', () =>
      app.session.execute("if (!window.releaseOpen) document.getElementById('open-button').click(); return Boolean(window.releaseOpen);"),
    );
    await restarts.x.drop(window.id, window.x + window.width / 2, window.y + window.height / 2, pathToFileURL(join(files, 'late.md')).href);
    await waitFor('the event', async () => (await app.session.execute('return window.openEvents')) === 1);
    assert.equal(await app.session.execute('return window.handedRequests'), 0);
    assert.ok(!(await shown()).tabs.includes('late.md'));

    await app.session.execute('window.releaseOpen();');
    const state = await waitForShown('late.md open', ({ active }) => active === 'late.md');
    assert.equal(state.text, 'late\n');
    assert.equal(await app.session.execute('return window.handedRequests'), 1);
  });
});
