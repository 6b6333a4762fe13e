// The desktop entry against the running window: a dock or task bar ties the
// window to the entry through its X class, and shows the entry's name for it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';
import { useApp } from './lib/fixture.mjs';

const run = promisify(execFile);
const entry = readFileSync(new URL('../../data/app.vessa.editor.desktop', import.meta.url), 'utf8');
const entryValue = (key) => entry.match(new RegExp(`^${key}=(.*)$`, 'm'))?.[1];

// The quoted strings of one window property, as xprop prints them.
async function propertyStrings(context, name) {
  const env = { ...process.env, DISPLAY: context.display.name };
  const { stdout } = await run('xprop', ['-id', context.window.id, name], { env });
  return [...stdout.matchAll(/"([^"]*)"/g)].map((match) => match[1]);
}

describe('desktop entry and window', () => {
  const context = useApp();

  test('StartupWMClass is the instance part of the window class', async () => {
    const [instance] = await propertyStrings(context, 'WM_CLASS');
    assert.equal(instance, entryValue('StartupWMClass'));
  });

  test('the window title is the entry Name', async () => {
    assert.deepEqual(await propertyStrings(context, '_NET_WM_NAME'), [entryValue('Name')]);
  });
});
