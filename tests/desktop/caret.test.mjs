// The editor's caret as the X window shows it, under the user's GTK cursor
// settings: solid for a user who turned the blink off (the app swaps that
// setting for a blink that never comes, which must not leave it hidden), and
// blinking by default.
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

  test('stays visible for a user who turned the blink off', async () => {
    const shown = await caretProbe('gtk-cursor-blink=false');
    await waitFor('the caret drawn', shown);
    const hidden = [];
    const start = Date.now();
    for (let sample = 0; sample < 40; sample++) {
      if (!(await shown())) hidden.push(Date.now() - start);
      await sleep(50);
    }
    assert.deepEqual(hidden, [], 'ms after the first sample at which the caret was hidden');
  });

  test('blinks with the default settings', async () => {
    const shown = await caretProbe();
    const seen = new Set();
    await waitFor('the caret both drawn and hidden', async () => seen.add(await shown()).size === 2);
  });
});
