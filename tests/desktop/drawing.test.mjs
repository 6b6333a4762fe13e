// How the page is drawn under Xvfb, where EGL offers only Mesa's CPU
// rasteriser: the app turns WebKit's accelerated compositing off there, so the
// web process paints without GL and starts none of the rasteriser's threads.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { useApp } from './lib/fixture.mjs';
import { waitInPage } from './lib/wait.mjs';

function childPids(parent) {
  return readdirSync('/proc')
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === parent;
      } catch {
        return false; // ended meanwhile
      }
    });
}

function webProcess(appPid) {
  const pid = childPids(appPid).find((child) => readFileSync(`/proc/${child}/comm`, 'utf8').startsWith('WebKitWebProces'));
  assert.ok(pid, 'the app runs a WebKit web process');
  return pid;
}

describe('drawing without a GPU', () => {
  const context = useApp();

  test('the web process paints the page without GL threads', async () => {
    // A frame painted after the page's start-up, with text in it.
    await waitInPage(context.session, 'a painted frame', `
      if (window.paintedFrame === undefined) {
        window.paintedFrame = null;
        requestAnimationFrame(() => setTimeout(() => { window.paintedFrame = true; }));
      }
      return window.paintedFrame;`);
    const pid = webProcess(context.app.pid);
    const threads = readdirSync(`/proc/${pid}/task`).map((tid) => {
      try {
        return readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
      } catch {
        return ''; // ended meanwhile
      }
    });
    // llvmpipe-N: Mesa's rasteriser, started with the first GL context.
    assert.deepEqual(threads.filter((name) => name.startsWith('llvmpipe')), []);
  });

  // Overlay scrollbars take no room and fade out in a run of frames after
  // each scroll, every one a repaint of the whole view without compositing.
  test('scrolled panes have classic scrollbars that take room beside the content', async () => {
    const room = await context.session.execute(`const pane = document.createElement('div');
      pane.style.cssText = 'position: fixed; top: 0; left: 0; width: 200px; height: 100px; overflow: auto';
      const content = document.createElement('div');
      content.style.height = '1000px';
      pane.append(content);
      document.body.append(pane);
      const room = pane.offsetWidth - pane.clientWidth;
      pane.remove();
      return room;`);
    assert.ok(room > 0, `the scrollbar takes ${room} px`);
  });
});
