// The editor's caret as the X window shows it, under the user's GTK cursor
// settings: solid for a user who turned the blink off, blinking by default,
// and shown and still once ten seconds pass without input. The page draws
// it; the engine's own caret is held still underneath, which must not leave
// the drawn one hidden.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, describe, test } from 'node:test';
import { useRestarts } from './lib/fixture.mjs';
import { waitFor } from './lib/wait.mjs';

// A config home of its own per start, so the tester's GTK settings stay out.
const homes = [];
function configHome(settings) {
  const home = mkdtempSync(join(tmpdir(), 'vessa-caret-'));
  homes.push(home);
  if (settings) {
    mkdirSync(join(home, 'gtk-3.0'));
    writeFileSync(join(home, 'gtk-3.0/settings.ini'), `[Settings]\n${settings}\n`);
  }
  return home;
}

describe('the caret in the focused editor', () => {
  const restarts = useRestarts();
  after(() => homes.forEach((home) => rmSync(home, { recursive: true, force: true })));

  // Puts the caret on the empty middle line of a new document and returns a
  // probe telling whether the window shows it: some pixel in a strip across
  // the caret differs from the empty line further right in the same row.
  async function caretProbe(settings) {
    const { app, window } = await restarts.start({ env: { XDG_CONFIG_HOME: configHome(settings) } });
    const at = await app.session.execute(`
      document.getElementById('new-button').click();
      const view = document.querySelector('#content .writing-pane .cm-content').cmTile.root.view;
      view.dispatch({ changes: { from: 0, insert: 'alpha\\n\\nbeta' }, selection: { anchor: 6 } });
      view.focus();
      const caret = view.coordsAtPos(6);
      return { left: caret.left, top: caret.top, bottom: caret.bottom, pageHeight: innerHeight };`);
    // The page fills the window below the menu bar.
    const top = window.height - at.pageHeight + at.top + 2;
    const height = at.bottom - at.top - 4;
    assert.ok(height >= 8, `a line ${at.bottom - at.top} px high`);
    return async () => {
      const rows = await restarts.x.pixels(window.id, at.left - 4, top, 40, height);
      return rows.some((row) => row.slice(0, 9).some((pixel) => pixel !== row.at(-1)));
    };
  }

  // The times, in ms after the first of `count` samples 50 ms apart, at
  // which the caret was hidden.
  async function hiddenSamples(shown, count) {
    const hidden = [];
    const start = Date.now();
    for (let sample = 0; sample < count; sample++) {
      if (!(await shown())) hidden.push(Date.now() - start);
      await sleep(50);
    }
    return hidden;
  }

  test('stays visible for a user who turned the blink off', async () => {
    const shown = await caretProbe('gtk-cursor-blink=false');
    await waitFor('the caret drawn', shown);
    assert.deepEqual(await hiddenSamples(shown, 40), [], 'ms after the first sample at which the caret was hidden');
  });

  test('stops blinking, shown, ten seconds after the last input', async () => {
    const shown = await caretProbe();
    await sleep(10800);
    assert.deepEqual(await hiddenSamples(shown, 30), [], 'ms after the first sample at which the caret was hidden');
  });

  test('blinks with the default settings', async () => {
    const shown = await caretProbe();
    const seen = new Set();
    await waitFor('the caret both drawn and hidden', async () => seen.add(await shown()).size === 2);
  });
});
