// One display and one app start per describe block, torn down after it.
import { after, before } from 'node:test';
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
