// Opening and saving through the real GTK file panels: the page starts the
// command, the test types into the panel with real keys, then checks the
// answer and the files on disk.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { useApp } from './lib/fixture.mjs';
import {
  commandOutcome,
  describeScreen,
  finishPanel,
  invokeCommand,
  keysFor,
  startCommand,
  waitForPanel,
} from './lib/panels.mjs';

// A byte order mark, CRLF line ends and non-ASCII text must all come back as
// they are on disk.
const noteText = '\uFEFF# 笔记\r\n\r\nFirst line.\r\n';
const editedText = '\uFEFF# 笔记\r\n\r\nFirst line.\r\nSecond line, 第二行.\r\n';

// A command's outcome as the page sees it, keys in the order the host sent them.
const answered = (value) => ({ ok: true, json: JSON.stringify(value) });

describe('file panels', () => {
  const context = useApp();
  let dir;
  before(() => {
    dir = mkdtempSync(join(tmpdir(), 'vessa-panels-'));
    writeFileSync(join(dir, 'note.md'), noteText);
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  // Types `combos` and then `last` into the panel that `command` shows and
  // returns the command's outcome; on failure, says what was on screen and
  // dismisses a panel left open so later steps can run.
  async function throughPanel(label, command, args, combos, last) {
    const { x, app, window } = context;
    const known = (await x.windows(app.pid)).map((shown) => shown.id);
    await startCommand(context.session, command, args);
    try {
      const panel = await waitForPanel(x, app.pid, known);
      await finishPanel(x, app.pid, panel.id, combos, last);
      return await commandOutcome(context.session);
    } catch (error) {
      const answer = await commandOutcome(context.session, 200).then(JSON.stringify, () => 'none yet');
      error.message += `\ncommand answer: ${answer}\n${await describeScreen(x, app.pid, context.display.name, label)}`;
      for (const left of await x.windows(app.pid)) {
        if (left.id !== window.id) await x.key(left.id, 'Escape').catch(() => {});
      }
      throw error;
    }
  }

  test('a path typed into the open panel opens the file as session 1', async () => {
    const typed = ['ctrl+l', ...keysFor(join(dir, 'note.md'))];
    const outcome = await throughPanel('open', 'open_documents', null, typed, 'Return');
    assert.deepEqual(outcome, answered({ files: [{ id: 1, name: 'note.md', source: noteText }], errors: [] }));
  });

  test('saving session 1 writes the file in place without a panel', async () => {
    const args = { id: 1, name: 'note.md', source: editedText };
    const outcome = await invokeCommand(context.session, 'save_document', args);
    assert.deepEqual(outcome, answered({ status: 'saved', id: 1, name: 'note.md' }));
    assert.equal(readFileSync(join(dir, 'note.md'), 'utf8'), editedText);
    assert.deepEqual(await context.x.windows(context.app.pid), [context.window]);
  });

  // The save panel's name field holds the suggested name; typing the folder
  // in front of it saves there, which shows that "copy.md" was suggested.
  test('save as: the suggested name in the chosen folder becomes session 2', async () => {
    const outcome = await throughPanel(
      'save-as',
      'save_document',
      { id: null, name: 'copy.md', source: editedText },
      ['Home', ...keysFor(`${dir}/`)],
      'Return',
    );
    assert.deepEqual(outcome, answered({ status: 'saved', id: 2, name: 'copy.md' }));
    const copy = join(dir, 'copy.md');
    assert.equal(readFileSync(copy, 'utf8'), editedText);
    assert.equal(statSync(copy).mode & 0o777, 0o600);
    assert.deepEqual(readdirSync(dir).sort(), ['copy.md', 'note.md'], 'no temporary file is left behind');
  });

  test('dismissing the open panel answers two empty lists', async () => {
    const outcome = await throughPanel('dismiss', 'open_documents', null, [], 'Escape');
    assert.deepEqual(outcome, answered({ files: [], errors: [] }));
  });
});
