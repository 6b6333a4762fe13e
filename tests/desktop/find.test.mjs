// Find and replace in the real window, with real keys: Ctrl+F in the writing
// editor, typing, Enter, replace all and its one undo step.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useApp } from './lib/fixture.mjs';
import { keysFor } from './lib/panels.mjs';
import { waitInPage } from './lib/wait.mjs';

describe('find and replace in the desktop app', () => {
  const context = useApp();
  const keys = (...combos) => context.x.key(context.window.id, ...combos);

  // Waits until the editor's text, selection and focus are as given; `focus`
  // names the field of the find panel, or "editor".
  const expect = (what, { text, from, to, focus }) => waitInPage(context.session, what, `
    const view = document.querySelector('#content .writing-pane .cm-content')?.cmTile.root.view;
    if (!view) return null;
    const { main } = view.state.selection;
    const active = document.activeElement;
    const where = active.matches('#content .cm-content') ? 'editor' : active.getAttribute('name');
    const seen = { text: view.state.doc.toString(), from: main.from, to: main.to, focus: where };
    const wanted = ${JSON.stringify({ text, from, to, focus })};
    return Object.keys(wanted).every((key) => seen[key] === wanted[key]) ? true : null;`);

  test('Ctrl+F, typing, Enter, replace all and Ctrl+Z in the writing editor', async () => {
    const text = 'tide and tide and tide';
    await context.session.execute(`
      document.getElementById('new-button').click();
      const view = document.querySelector('#content .writing-pane .cm-content').cmTile.root.view;
      view.dispatch({ changes: { from: 0, insert: arguments[0] }, selection: { anchor: 0 } });
      view.focus();`, [text]);
    await expect('the draft', { text, from: 0, to: 0, focus: 'editor' });

    await keys('ctrl+f');
    await expect('the find field', { focus: 'search' });
    await keys(...keysFor('tide'));
    await expect('the first match', { from: 0, to: 4 });
    await keys('Return');
    await expect('the second match', { from: 9, to: 13, focus: 'search' });

    // Keys reach the window after the call returns: each step waits for
    // what the last one did before the focus moves on.
    await keys('ctrl+h');
    await waitInPage(context.session, 'the replace row', `
      return document.querySelector('.find-panel .find-replace-row')?.hidden === false ? true : null;`);
    await context.session.execute("document.querySelector('.find-panel input[name=replace]').focus()");
    await keys(...keysFor('sea'));
    await waitInPage(context.session, 'the replacement typed', `
      return document.querySelector('.find-panel input[name="replace"]').value === 'sea' ? true : null;`);
    await context.session.execute("document.querySelector('.find-panel button[name=replaceAll]').focus()");
    await keys('Return');
    await expect('every match replaced', { text: 'sea and sea and sea' });

    await keys('Escape');
    await expect('the focus back in the text', { focus: 'editor' });
    assert.equal(await context.session.execute("return document.querySelector('.find-panel')"), null);
    await keys('ctrl+z');
    await expect('one undo step', { text, focus: 'editor' });
  });
});
