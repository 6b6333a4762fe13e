// The close protocol: every close or quit request is refused and reported to
// the page, which stores a last checkpoint and only then ends the window with
// close_workspace.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startStalledCatalog } from './lib/catalog.mjs';
import { recordEvents, takeEvents } from './lib/events.mjs';
import { useApp } from './lib/fixture.mjs';
import { quietInterface, releaseInterface } from './lib/interface.mjs';
import { startCommand } from './lib/panels.mjs';
import { waitFor } from './lib/wait.mjs';

// Over the page's transport: records the name of every command the page
// sends; a command named in `__held` waits until `__release()`, one named in
// `__failing` fails with that text.
async function watchCommands(session) {
  await session.execute(
    `window.__commands = [];
     window.__held = [];
     window.__failing = {};
     const next = window.fetch;
     window.fetch = function (resource, init) {
       const address = String(resource);
       if (!address.startsWith('ipc://localhost/')) return next.call(this, resource, init);
       const command = decodeURIComponent(address.slice(16));
       window.__commands.push(command);
       if (command in window.__failing) return Promise.resolve(new Response(window.__failing[command], { status: 500 }));
       if (!window.__held.includes(command)) return next.call(this, resource, init);
       return new Promise((resolve) => {
         window.__release = () => resolve(next.call(this, resource, init));
       });
     };`,
  );
}

describe('close protocol', () => {
  const context = useApp();
  before(async () => {
    await quietInterface(context.session);
    await watchCommands(context.session);
    await recordEvents(context.session);
  });

  const commandsSent = () => context.session.execute('return window.__commands.splice(0)');
  const toast = () => context.session.execute("const toast = document.getElementById('toast'); return toast.hidden ? null : toast.textContent");

  // close_workspace is answered inside the page here, so the window stays.
  const requests = [
    ['the close button (WM_DELETE_WINDOW)', (x, id) => x.close(id)],
    ['the close-window shortcut Ctrl+W', (x, id) => x.key(id, 'ctrl+w')],
    ['the quit shortcut Ctrl+Q', (x, id) => x.key(id, 'ctrl+q')],
    ['the close button again', (x, id) => x.close(id)],
  ];
  for (const [name, send] of requests) {
    test(`${name} is refused, reported once, and closes after a checkpoint`, async () => {
      await send(context.x, context.window.id);
      assert.deepEqual(await takeEvents(context.session, 1), [{ event: 'desktop-close', payload: null }]);
      assert.deepEqual(await commandsSent(), ['checkpoint_workspace', 'close_workspace']);
      assert.deepEqual(await context.x.windows(context.app.pid), [context.window]);
      assert.equal(await context.session.execute('return document.readyState'), 'complete');
    });
  }

  test('close requests while a file action waits for the host close once, after it', async () => {
    await context.session.execute("window.__held = ['open_documents']; document.getElementById('open-button').click()");
    await context.x.close(context.window.id);
    await context.x.close(context.window.id);
    assert.deepEqual(await takeEvents(context.session, 2), [
      { event: 'desktop-close', payload: null }, { event: 'desktop-close', payload: null }]);
    assert.deepEqual(await commandsSent(), ['open_documents']);
    await context.session.execute('window.__held = []; window.__release()');
    const commandsSeen = () => context.session.execute('return window.__commands.slice()');
    await waitFor('the deferred close', commandsSeen, (commands) => commands.includes('close_workspace'));
    assert.deepEqual(await commandsSent(), ['checkpoint_workspace', 'close_workspace']);
  });

  test('a failing close_workspace keeps the window and says why', async () => {
    await context.session.execute("window.__failing = { close_workspace: '窗口无法关闭' }");
    await context.x.close(context.window.id);
    await takeEvents(context.session, 1);
    assert.equal(await toast(), '暂时无法保存恢复数据 · 窗口无法关闭');
    assert.deepEqual(await context.x.windows(context.app.pid), [context.window]);
    assert.ok(context.app.alive());
    await context.session.execute('window.__failing = {}');
  });

  test('keys that reach the page while the last checkpoint is on its way go into one more before the window ends', async () => {
    const commandsSeen = () => context.session.execute('return window.__commands.slice()');
    await commandsSent();
    await context.session.execute("window.__held = ['checkpoint_workspace']; document.querySelector('#content .cm-content').focus()");
    await context.x.close(context.window.id);
    await takeEvents(context.session, 1);
    await waitFor('the held checkpoint', commandsSeen, (commands) => commands.length === 1);
    await context.x.key(context.window.id, 'ctrl+End', 'z');
    await shownInEditor(context.session, (text) => text.endsWith('z'));
    await context.session.execute('window.__held = []; window.__release()');
    await waitFor('the window to be ended', commandsSeen, (commands) => commands.includes('close_workspace'));
    assert.deepEqual(await commandsSent(), ['checkpoint_workspace', 'checkpoint_workspace', 'close_workspace']);
    const stored = JSON.parse(readFileSync(join(context.app.dataHome, 'app.vessa.editor/workspace-v1.json'), 'utf8'));
    assert.ok(stored.tabs[0].source.endsWith('z'));
  });

  // The host reports "desktop-close" only along with a refused request, and a
  // refused request keeps the process alive; so a clean exit shows that
  // close_workspace raised none.
  test('with the real close_workspace the window and the process end with status 0', async () => {
    await context.session.execute("document.querySelector('#content .cm-content').focus()");
    await context.x.key(context.window.id, 'ctrl+Home', 'b', 'y', 'e');
    await shownInEditor(context.session, (text) => text.startsWith('bye'));
    await releaseInterface(context.session);
    await context.x.close(context.window.id);
    assert.equal(await context.app.exitStatus(5000), 0);
    // The X server drops the window once it has read the end of the app's
    // connection, which may come after the exit is seen here.
    await waitFor('the window to go with the process', () => context.x.windows(context.app.pid), (windows) => windows.length === 0);
    const stored = JSON.parse(readFileSync(join(context.app.dataHome, 'app.vessa.editor/workspace-v1.json'), 'utf8'));
    assert.deepEqual(stored.tabs.map(({ name, dirty }) => [name, dirty]), [['雾散之前.md', true]]);
    assert.ok(stored.tabs[0].source.startsWith('bye# 雾散之前'));
  });
});

// Waits until the writing editor's text passes `check`. The web view hands
// the page one key at a time, each once the page has taken the one before,
// while a close request reaches the page at once: sent straight after the
// keys it can overtake them. A person closes only after seeing the text.
function shownInEditor(session, check) {
  const text = () => session.execute("return document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString()");
  return waitFor('the typed text in the editor', text, check);
}

describe('close with a formatter download in flight', () => {
  let catalog;
  before(async () => {
    catalog = await startStalledCatalog();
    process.env.VESSA_REGISTRY_URL = catalog.url;
  });
  const context = useApp();
  after(() => {
    delete process.env.VESSA_REGISTRY_URL;
    catalog?.stop();
  });

  // Closed from the window manager, so the page's own close flow sends the
  // last checkpoint and close_workspace, and no WebDriver script is running
  // in the page when it goes.
  test('closing the window ends the process with status 0 while the download waits for the server', async () => {
    await startCommand(context.session, 'install_formatter');
    await catalog.firstConnection;
    await context.x.close(context.window.id);
    assert.equal(await context.app.exitStatus(5000), 0);
  });
});
