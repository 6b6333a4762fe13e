// The close protocol: every close or quit request is refused and reported to
// the page; only close_workspace ends the window and the process.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { recordEvents, takeEvents } from './lib/events.mjs';
import { useApp } from './lib/fixture.mjs';
import { quietInterface, releaseInterface } from './lib/interface.mjs';

describe('close protocol', () => {
  const context = useApp();
  before(async () => {
    await quietInterface(context.session);
    await recordEvents(context.session);
  });

  const requests = [
    ['the close button (WM_DELETE_WINDOW)', (x, id) => x.close(id)],
    ['the close-window shortcut Ctrl+W', (x, id) => x.key(id, 'ctrl+w')],
    ['the quit shortcut Ctrl+Q', (x, id) => x.key(id, 'ctrl+q')],
    ['the close button again', (x, id) => x.close(id)],
  ];
  for (const [name, send] of requests) {
    test(`${name} is refused and reported once`, async () => {
      await send(context.x, context.window.id);
      assert.deepEqual(await takeEvents(context.session, 1), [{ event: 'desktop-close', payload: null }]);
      assert.deepEqual(await context.x.windows(context.app.pid), [context.window]);
      assert.equal(await context.session.execute('return document.readyState'), 'complete');
    });
  }

  // The host reports "desktop-close" only along with a refused request, and a
  // refused request keeps the process alive; so a clean exit shows that
  // close_workspace raised none.
  test('close_workspace ends the window and the process with status 0', async () => {
    assert.deepEqual(await takeEvents(context.session, 0, { quietMs: 0 }), []);
    await releaseInterface(context.session);
    // The page may be gone before the driver hears back from this script.
    await context.session.execute("setTimeout(() => VessaHost.invoke('close_workspace'), 50)").catch(() => {});
    assert.equal(await context.app.exitStatus(5000), 0);
    await sleep(100);
    assert.deepEqual(await context.x.windows(context.app.pid), []);
  });
});
