// The File menu, driven with real keys on the app's X window: its accelerators,
// and its items chosen by keyboard navigation from the menu bar.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { recordEvents, takeEvents } from './lib/events.mjs';
import { useApp } from './lib/fixture.mjs';
import { quietInterface } from './lib/interface.mjs';

describe('File menu', () => {
  const context = useApp();
  before(async () => {
    await quietInterface(context.session);
    await recordEvents(context.session);
  });

  const accelerators = [
    ['ctrl+shift+s', 'file-save-as'],
    ['ctrl+n', 'file-new'],
    ['ctrl+o', 'file-open'],
    ['ctrl+s', 'file-save'],
  ];
  for (const [keys, id] of accelerators) {
    test(`${keys} emits exactly one ${id}`, async () => {
      await context.x.key(context.window.id, keys);
      assert.deepEqual(await takeEvents(context.session, 1), [{ event: 'desktop-file-menu', payload: id }]);
    });
  }

  // F10 opens the bar's first menu, Right moves to the second: the File
  // menu. Each Down steps to the next item, passing over the separator.
  const items = [
    [1, { event: 'desktop-file-menu', payload: 'file-new' }],
    [2, { event: 'desktop-file-menu', payload: 'file-open' }],
    [3, { event: 'desktop-file-menu', payload: 'file-save' }],
    [4, { event: 'desktop-file-menu', payload: 'file-save-as' }],
    [5, { event: 'desktop-close', payload: null }],
  ];
  for (const [downs, expected] of items) {
    test(`File menu item ${downs} emits exactly one ${expected.payload ?? expected.event}`, async () => {
      await context.x.key(context.window.id, 'F10', 'Right', ...Array(downs).fill('Down'), 'Return');
      assert.deepEqual(await takeEvents(context.session, 1), [expected]);
    });
  }
});
