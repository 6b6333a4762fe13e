// The app under test on a display of its own: one start per describe block,
// or as many as its tests make.
import assert from 'node:assert/strict';
import { after, afterEach, before } from 'node:test';
import { appWindow, launchApp } from './app.mjs';
import { startDisplay } from './display.mjs';
import { waitInPage } from './wait.mjs';
import { xwin } from './xwin.mjs';

// The page's start-up is over once the files handed to it at launch are open:
// until then a file action may be in flight, which holds back the commands a
// test watches (a close request waits for it, a click on open is dropped).
function startedUp(session) {
  return waitInPage(session, 'the end of the start-up', `
    return performance.getEntriesByName('handed-files-opened').length > 0 ? true : null;`);
}

export function useApp() {
  const context = {};
  before(async () => {
    context.display = await startDisplay();
    context.x = xwin(context.display.name);
    context.app = await launchApp(context.display.name);
    context.session = context.app.session;
    context.window = await appWindow(context.x, context.app.pid);
    await startedUp(context.session);
  });
  // The display goes even when stopping the app fails: a display left
  // running would keep the test process alive.
  after(async () => {
    try {
      await context.app?.stop();
    } finally {
      context.display?.stop();
    }
  });
  return context;
}

// One display for a describe block whose tests start the app themselves, as
// often as they need; an app a test leaves running is stopped after it.
export function useRestarts() {
  const restarts = { app: null, window: null };
  before(async () => {
    restarts.display = await startDisplay();
    restarts.x = xwin(restarts.display.name);
  });
  afterEach(async () => {
    await restarts.app?.stop();
    restarts.app = null;
  });
  after(() => restarts.display?.stop());

  // Launches the app (options as for launchApp) and waits for the end of its
  // start-up; resolves to {app, window}.
  restarts.start = async (options) => {
    restarts.app = await launchApp(restarts.display.name, options);
    restarts.window = await appWindow(restarts.x, restarts.app.pid);
    await startedUp(restarts.app.session);
    return { app: restarts.app, window: restarts.window };
  };
  // Closes the window as the user would, so the close flow writes the last
  // checkpoint, and expects a clean exit.
  restarts.closeWindow = async () => {
    await restarts.x.close(restarts.window.id);
    assert.equal(await restarts.app.exitStatus(10000), 0);
    await restarts.app.stop();
    restarts.app = null;
  };
  return restarts;
}
