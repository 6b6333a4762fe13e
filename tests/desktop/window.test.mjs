// The window's size. The sizes are the page's: the GTK menu bar sits on top of
// them inside the X window, and no window manager runs, so the X window is the
// menu bar plus the web view with no frame around it.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { useApp } from './lib/fixture.mjs';

// Resizes are asynchronous: read until the page has `expected` size or time runs out.
async function settledSizes(context, expected) {
  let sizes;
  for (let attempt = 0; attempt < 40; attempt++) {
    const [window] = await context.x.windows(context.app.pid);
    const page = await context.session.execute('return { width: innerWidth, height: innerHeight }');
    sizes = { page, window: { width: window.width, height: window.height } };
    if (page.width === expected.width && page.height === expected.height) break;
    await sleep(50);
  }
  return sizes;
}

describe('window size', () => {
  const context = useApp();
  let menuBar;
  before(async () => {
    const { page, window } = await settledSizes(context, { width: 1260, height: 820 });
    menuBar = window.height - page.height;
  });

  test('the first window shows the page at 1260 x 820 below the menu bar', async () => {
    const { page, window } = await settledSizes(context, { width: 1260, height: 820 });
    assert.deepEqual(page, { width: 1260, height: 820 });
    assert.equal(window.width, 1260);
    assert.ok(menuBar > 0 && menuBar < 80, `menu bar height ${menuBar}`);
  });

  // Requests are for the page size; WebDriver sizes the whole X window.
  const requests = [
    [{ width: 200, height: 200 }, { width: 430, height: 360 }],
    [{ width: 800, height: 100 }, { width: 800, height: 360 }],
    [{ width: 300, height: 600 }, { width: 430, height: 600 }],
    [{ width: 430, height: 360 }, { width: 430, height: 360 }],
    [{ width: 1000, height: 700 }, { width: 1000, height: 700 }],
  ];
  for (const [request, expected] of requests) {
    test(`asking for a ${request.width} x ${request.height} page gives ${expected.width} x ${expected.height}`, async () => {
      await context.session.setWindowRect({ width: request.width, height: request.height + menuBar });
      const { page, window } = await settledSizes(context, expected);
      assert.deepEqual(page, expected);
      assert.deepEqual(window, { width: expected.width, height: expected.height + menuBar });
    });
  }
});
