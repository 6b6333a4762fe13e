// File flows of the interface inside the real app: the File menu's keys reach
// the shell through the host, the real GTK panels are worked with XTest keys,
// and the files on disk are read back.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { gunzipSync } from 'node:zlib';
import { recordEvents, takeEvents } from './lib/events.mjs';
import { useApp } from './lib/fixture.mjs';
import { keysFor, workPanel } from './lib/panels.mjs';
import { waitFor } from './lib/wait.mjs';

// What the shell shows of the active document.
const shownScript = `return {
  name: document.getElementById('filename').title,
  tabs: [...document.querySelectorAll('#tabs .tab-name')].map((tab) => tab.title),
  status: document.getElementById('status').textContent,
  mode: document.getElementById('modes').dataset.selection,
  toast: document.getElementById('toast').hidden ? null : document.getElementById('toast').textContent,
  dialog: document.getElementById('panel').open ? document.getElementById('dialog-title').textContent : null,
};`;

describe('file flows in the desktop app', () => {
  const context = useApp();
  let dir;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'vessa-files-'));
    await recordEvents(context.session);
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  const shown = () => context.session.execute(shownScript);
  const keys = (...combos) => context.x.key(context.window.id, ...combos);

  const waitForShown = (what, accept) => waitFor(what, shown, accept);

  const throughPanel = (label, start, combos, last) => workPanel(context, label, start, combos, last);

  const openThroughPanel = (name) => throughPanel(`open-${name}`, () => keys('ctrl+o'), ['ctrl+l', ...keysFor(join(dir, name))]);
  // The save panel's name field holds the suggested name: replace it with a path.
  const saveThroughPanel = (name, start) => throughPanel(`save-${name}`, start, ['ctrl+a', ...keysFor(join(dir, name))]);

  // Real keys at the end of the active document's editor.
  async function typeAtEnd(...combos) {
    await context.session.execute("document.querySelector('#content .cm-content').focus();");
    await keys('ctrl+End', ...combos);
  }

  const saved = (name) => waitForShown(`${name} saved`, (state) => state.toast === `已保存 ${name}` && !state.status.includes('有编辑'));

  test('a file opened through the panel, edited and saved with Ctrl+S is written in place', async () => {
    writeFileSync(join(dir, 'note.md'), '# Note\n\nFirst line.\n');
    await openThroughPanel('note.md');
    const state = await waitForShown('note.md open', ({ name }) => name === 'note.md');
    assert.deepEqual([state.status, state.mode], ['Markdown · LF · UTF-8', 'write']);

    await typeAtEnd('x', 'y', 'z');
    await waitForShown('the edit', ({ status }) => status === 'Markdown · LF · 有编辑');
    await keys('ctrl+s');
    await saved('note.md');
    assert.equal(readFileSync(join(dir, 'note.md'), 'utf8'), '# Note\n\nFirst line.\nxyz');
    assert.deepEqual(await context.x.windows(context.app.pid), [context.window], 'no panel for a bound file');
  });

  test('a file changed on disk is not overwritten; Save As writes a new file and rebinds the tab', async () => {
    writeFileSync(join(dir, 'note.md'), 'changed elsewhere\n');
    await typeAtEnd('w');
    await keys('ctrl+s');
    await waitForShown('the conflict dialog', ({ dialog }) => dialog === '磁盘文件已更改');
    const dialog = await context.session.execute(`return {
      text: document.querySelector('#dialog-body > p').textContent,
      buttons: [...document.querySelectorAll('#dialog-body .dialog-actions button')].map((b) => [b.textContent, b.className]),
    };`);
    assert.deepEqual(dialog, { text: '当前编辑已保留。可以另存为一个新文件。', buttons: [['继续编辑', ''], ['另存为…', 'primary']] });
    assert.equal(readFileSync(join(dir, 'note.md'), 'utf8'), 'changed elsewhere\n');
    assert.equal((await shown()).status, 'Markdown · LF · 有编辑');

    await saveThroughPanel('renamed.md', () =>
      context.session.execute("document.querySelector('#dialog-body .dialog-actions .primary').click();"));
    const state = await saved('renamed.md');
    assert.deepEqual([state.name, state.tabs], ['renamed.md', ['雾散之前.md', 'renamed.md']]);
    assert.equal(readFileSync(join(dir, 'renamed.md'), 'utf8'), '# Note\n\nFirst line.\nxyzw');
    assert.equal(readFileSync(join(dir, 'note.md'), 'utf8'), 'changed elsewhere\n');
    // The old session is gone from the host.
    const oldSession = await context.session.executeAsync(
      `const done = arguments[0];
       VessaHost.invoke('save_document', { id: 1, name: 'note.md', source: 'x' }).then(JSON.stringify, String).then(done);`,
    );
    assert.equal(oldSession, '文件会话已失效，请重新打开文件');
  });

  // The host is held back a little, as a slow disk would, so the second key
  // surely comes while the first save is in flight.
  test('Ctrl+S pressed twice quickly sends one save', async () => {
    await takeEvents(context.session, 0, { quietMs: 0 });
    await context.session.execute(
      `window.__saves = 0;
       window.__hostFetch = window.fetch;
       window.fetch = function (resource, init) {
         if (String(resource) !== 'ipc://localhost/save_document') return window.__hostFetch.call(this, resource, init);
         window.__saves += 1;
         return new Promise((resolve) => setTimeout(resolve, 400)).then(() => window.__hostFetch.call(this, resource, init));
       };`,
    );
    try {
      await typeAtEnd('v');
      await keys('ctrl+s', 'ctrl+s');
      const events = await takeEvents(context.session, 2, { quietMs: 600 });
      assert.deepEqual(events.map(({ payload }) => payload), ['file-save', 'file-save']);
      await saved('renamed.md');
      assert.equal(await context.session.execute('return window.__saves;'), 1);
      assert.equal(readFileSync(join(dir, 'renamed.md'), 'utf8'), '# Note\n\nFirst line.\nxyzwv');
    } finally {
      await context.session.execute('window.fetch = window.__hostFetch;');
    }
  });

  test('a BOM and CRLF file is edited with LF and saved with BOM and CRLF again', async () => {
    writeFileSync(join(dir, 'bom.md'), '\uFEFF# 标题\r\n\r\n正文\r\n');
    await openThroughPanel('bom.md');
    const state = await waitForShown('bom.md open', ({ name }) => name === 'bom.md');
    assert.equal(state.status, 'Markdown · CRLF · UTF-8');
    await typeAtEnd('a', 'b', 'Return', 'c');
    await waitForShown('the edit', ({ status }) => status === 'Markdown · CRLF · 有编辑');
    await keys('ctrl+s');
    await saved('bom.md');
    assert.deepEqual(readFileSync(join(dir, 'bom.md')), Buffer.from('\uFEFF# 标题\r\n\r\n正文\r\nab\r\nc'));

    // The same file again: the host answers the open session, whose tab comes forward.
    await context.session.execute(`document.querySelector('#tabs .tab-name[title="renamed.md"]').click();`);
    await openThroughPanel('bom.md');
    const again = await waitForShown('bom.md active again', ({ name }) => name === 'bom.md');
    assert.deepEqual(again.tabs, ['雾散之前.md', 'renamed.md', 'bom.md']);
  });

  test('a new draft saved as JSON takes the chosen name and switches to the source view', async () => {
    await keys('ctrl+n');
    await waitForShown('the new draft', ({ name }) => /^未命名-\d+\.md$/.test(name));
    await typeAtEnd('1');
    await saveThroughPanel('data.json', () => keys('ctrl+s'));
    const state = await saved('data.json');
    assert.deepEqual([state.name, state.mode, state.status], ['data.json', 'source', '纯文本 · LF · UTF-8']);
    assert.equal(readFileSync(join(dir, 'data.json'), 'utf8'), '1');
    assert.deepEqual(readdirSync(dir).sort(), ['bom.md', 'data.json', 'note.md', 'renamed.md']);
  });

  test('the compressed copy is saved through the save panel; a dismissed panel changes nothing', async () => {
    const click = (selector) => context.session.execute('document.querySelector(arguments[0]).click();', [selector]);
    const primary = '#dialog-body .dialog-actions .primary';
    await click('#compression-button');
    await waitForShown('the compression dialog', ({ dialog }) => dialog === '压缩副本');
    await click(primary);
    const label = () => context.session.execute('return document.querySelector(arguments[0]).textContent;', [primary]);
    await waitFor('the save button', label, (text) => text === '保存 data.json.gz');

    await context.session.execute("document.getElementById('toast').hidden = true;");
    await throughPanel('dismiss-gz', () => click(primary), [], 'Escape');
    await sleep(300);
    assert.equal((await shown()).toast, null);
    // The dismissed panel released the file action: the same button works again.
    await throughPanel('save-gz', () => click(primary), ['ctrl+a', ...keysFor(join(dir, 'data.json.gz'))]);
    await waitForShown('the copy saved', ({ toast }) => toast === '已保存 data.json.gz');
    assert.equal(gunzipSync(readFileSync(join(dir, 'data.json.gz'))).toString('utf8'), '1');
    // The File menu waits while the dialog is open.
    await click('#panel .dialog-header button');
  });

  // Keeping the mode still means a new view: the text is now Markdown.
  test('a plain-text file saved as Markdown with Ctrl+Shift+S keeps its mode and gets the writing editor', async () => {
    writeFileSync(join(dir, 'plain.txt'), 'plain words\n');
    await openThroughPanel('plain.txt');
    await waitForShown('plain.txt open', ({ name }) => name === 'plain.txt');
    await context.session.execute(`document.querySelector('#modes [data-mode="write"]').click();`);
    await waitForShown('the preview', ({ mode }) => mode === 'write');
    await saveThroughPanel('plain.md', () => keys('ctrl+shift+s'));
    const state = await saved('plain.md');
    assert.deepEqual([state.name, state.mode, state.status], ['plain.md', 'write', 'Markdown · LF · UTF-8']);
    const content = await context.session.execute(
      "return [!!document.querySelector('#content .writing-pane .cm-content'), !!document.querySelector('#content .paper-scroll')];",
    );
    assert.deepEqual(content, [true, false]);
    assert.equal(readFileSync(join(dir, 'plain.md'), 'utf8'), 'plain words\n');
    assert.equal(readFileSync(join(dir, 'plain.txt'), 'utf8'), 'plain words\n');
  });
});
