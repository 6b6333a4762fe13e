// One display and one app start per describe block, torn down after it.
import { after, before } from 'node:test';
import { appWindow, launchApp } from './app.mjs';
import { startDisplay } from './display.mjs';
import { xwin } from './xwin.mjs';

export function useApp() {
  const context = {};
  before(async () => {
    context.display = await startDisplay();
    context.x = xwin(context.display.name);
    context.app = await launchApp(context.display.name);
    context.session = context.app.session;
    context.window = await appWindow(context.x, context.app.pid);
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
