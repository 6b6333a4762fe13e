// Attachments in the real app: a picture chosen from the insert dialog goes to
// the host's draft media cache under the SHA-256 of its bytes, shows in the
// writing editor, and comes back after a restart on the same data directory;
// once its cache file is gone, the reference stays text with a notice.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { appWindow, launchApp } from './lib/app.mjs';
import { startDisplay } from './lib/display.mjs';
import { waitInPage } from './lib/wait.mjs';
import { xwin } from './lib/xwin.mjs';

// A 1×1 picture the web view can decode.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

const shownPicture = `
  const image = document.querySelector('#content img.wm-media');
  return image?.complete && image.naturalWidth > 0 ? { alt: image.alt, blob: image.src.startsWith('blob:') } : null;`;

describe('attachments in the desktop app', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vessa-attachments-'));
  let display;
  let x;
  let app;
  let window;

  before(async () => {
    display = await startDisplay();
    x = xwin(display.name);
  });
  afterEach(async () => {
    await app?.stop();
    app = null;
  });
  after(() => {
    display?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  async function start(dataHome) {
    app = await launchApp(display.name, { dataHome });
    window = await appWindow(x, app.pid);
    await waitInPage(app.session, 'the restored workspace', `
      return performance.getEntriesByName('workspace-rendered').length > 0 ? true : null;`);
  }

  // Closes the window as the user would, so the close flow writes the last checkpoint.
  async function stop() {
    await x.close(window.id);
    assert.equal(await app.exitStatus(10000), 0);
    await app.stop();
    app = null;
  }

  const run = (script) => app.session.execute(script);

  // A new draft, the insert dialog's "图片" chosen with a real key (the page
  // may open a file chooser only from a user's action), then the file;
  // resolves to the toast that ends the insertion.
  async function insertPicture(path) {
    await run("document.getElementById('toast').hidden = true");
    await run("document.getElementById('new-button').click()");
    await run("document.getElementById('insert-button').click()");
    await run(`[...document.querySelectorAll('#dialog-body .dialog-choice')].find((node) => node.textContent === '图片').focus()`);
    await x.key(window.id, 'Return');
    const accept = await waitInPage(app.session, 'the chooser asked for', `
      const input = document.getElementById('media-input');
      return document.getElementById('panel').open ? null : input.accept;`);
    assert.equal(accept, 'image/png,image/jpeg,image/gif,image/webp,image/avif');
    // A web view under WebDriver never shows a file chooser: the driver
    // answers it, with the file given to the input.
    await app.session.sendKeys(await app.session.findElement('#media-input'), path);
    return waitInPage(app.session, 'the toast', `
      const toast = document.getElementById('toast');
      return toast.hidden ? null : toast.textContent;`);
  }

  test('a picture chosen from the insert dialog is cached by its hash and is back after a restart', async () => {
    const dataHome = mkdtempSync(join(scratch, 'data-'));
    const picturePath = join(scratch, 'harbour map.png');
    writeFileSync(picturePath, png);
    await start(dataHome);
    assert.equal(await insertPicture(picturePath), '附件已插入并保存到草稿');
    assert.equal(await run("return document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString()"),
      '\n\n![harbour map.png](<./assets/harbour map.png>)\n');
    assert.deepEqual(await waitInPage(app.session, 'the picture', shownPicture), { alt: 'harbour map.png', blob: true });

    const cache = join(dataHome, 'app.vessa.editor/draft-media');
    const id = createHash('sha256').update(png).digest('hex');
    assert.deepEqual(readdirSync(cache), [id]);
    assert.deepEqual(readFileSync(join(cache, id)), png);

    // The same bytes in a second draft: one cache file, one id.
    assert.equal(await insertPicture(picturePath), '附件已插入并保存到草稿');
    assert.deepEqual(readdirSync(cache), [id]);
    const workspace = JSON.parse(readFileSync(join(dataHome, 'app.vessa.editor/workspace-v1.json'), 'utf8'));
    const drafts = workspace.tabs.filter((entry) => entry.name.startsWith('未命名-')).map(({ name, media }) => ({ name, media }));
    const media = [{ id, name: 'harbour map.png', type: 'image/png', kind: 'image' }];
    assert.deepEqual(drafts, [{ name: '未命名-5.md', media }, { name: '未命名-6.md', media }]);

    await stop();
    await start(dataHome);
    assert.equal(await run("return document.querySelector('#tabs .tab.active .tab-name').title"), '未命名-6.md');
    assert.deepEqual(await waitInPage(app.session, 'the restored picture', shownPicture), { alt: 'harbour map.png', blob: true });
    assert.deepEqual(readdirSync(cache), [id], 'a referenced file is kept at start');

    // Bytes deleted behind the program's back: the reference stays text.
    await stop();
    rmSync(join(cache, id));
    await start(dataHome);
    const notice = await waitInPage(app.session, 'the notice', `
      const toast = document.getElementById('toast');
      return toast.hidden ? null : toast.textContent;`);
    assert.equal(notice, '部分草稿附件无法恢复');
    assert.equal(await run("return document.querySelectorAll('#content .wm-media').length"), 0);
  });
});
