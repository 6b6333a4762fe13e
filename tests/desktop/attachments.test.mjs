// Attachments in the real app: a picture chosen from the insert dialog goes to
// the host's draft media cache under the SHA-256 of its bytes, shows in the
// writing editor, and comes back after a restart on the same data directory;
// once its cache file is gone, the reference stays text with a notice. Files
// dropped from another program go in where they land, through the same checks.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, describe, test } from 'node:test';
import { useRestarts } from './lib/fixture.mjs';
import { waitFor, waitInPage } from './lib/wait.mjs';

// A 1×1 picture the web view can decode.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

const shownPicture = `
  const image = document.querySelector('#content img.wm-media');
  return image?.complete && image.naturalWidth > 0 ? { alt: image.alt, blob: image.src.startsWith('blob:') } : null;`;

const editorText = "return document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString()";
const shownToast = `
  const toast = document.getElementById('toast');
  return toast.hidden ? null : toast.textContent;`;
const inserted = '附件已插入并保存到草稿';
const reference = (name) => `\n\n![${name}](<./assets/${name}>)\n`;

describe('attachments in the desktop app', () => {
  const scratch = mkdtempSync(join(tmpdir(), 'vessa-attachments-'));
  const restarts = useRestarts();
  let x;
  let app;
  let window;
  after(() => rmSync(scratch, { recursive: true, force: true }));

  async function start(dataHome) {
    ({ app, window } = await restarts.start({ dataHome }));
    x = restarts.x;
  }
  const stop = restarts.closeWindow;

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

  // A new draft holding `text` with the cursor at its end; resolves to the
  // root position of the text's offset `at` in the writing editor.
  async function draftWith(text, at) {
    const before = await run("return document.querySelector('#tabs .tab.active .tab-name')?.title ?? null");
    await run("document.getElementById('new-button').click()");
    return waitInPage(app.session, 'the draft in the writing editor', `
      const active = document.querySelector('#tabs .tab.active .tab-name')?.title;
      const content = document.querySelector('#content .cm-content');
      if (active === ${JSON.stringify(before)} || !content) return null;
      const view = content.cmTile.root.view;
      if (view.state.doc.length === 0) {
        view.dispatch({ changes: { from: 0, insert: ${JSON.stringify(text)} }, selection: { anchor: ${text.length} } });
      }
      const box = view.coordsAtPos(${at});
      // The web view fills the window below the menu bar.
      return {
        name: active,
        x: ${window.x} + box.left + 1,
        y: ${window.y} + ${window.height} - window.innerHeight + (box.top + box.bottom) / 2,
      };`);
  }

  // The draft's text as the last checkpoint wrote it.
  function checkpointed(dataHome, name) {
    const workspace = JSON.parse(readFileSync(join(dataHome, 'app.vessa.editor/workspace-v1.json'), 'utf8'));
    return workspace.tabs.find((entry) => entry.name === name);
  }

  test('pictures dropped on the writing editor go in where they land, in order, cached under the hash of their bytes', async () => {
    const dataHome = mkdtempSync(join(scratch, 'data-'));
    const folder = mkdtempSync(join(scratch, 'drop-'));
    for (const name of ['Dropped Dot.PNG', 'second.png']) writeFileSync(join(folder, name), png);
    await start(dataHome);
    await run("document.getElementById('toast').hidden = true");
    const at = await draftWith('alpha\n\nbeta\n', 7);
    await x.drop(window.id, at.x, at.y, ...['Dropped Dot.PNG', 'second.png'].map((name) => pathToFileURL(join(folder, name)).href));
    // The cursor stayed at the end: the point decides where they go.
    const expected = `alpha\n\n${reference('Dropped Dot.PNG')}${reference('second.png')}beta\n`;
    await waitInPage(app.session, 'both references', `
      const text = document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString();
      return text === ${JSON.stringify(expected)} ? true : null;`);
    assert.equal(await waitInPage(app.session, 'the toast', shownToast), inserted);
    assert.deepEqual(await waitInPage(app.session, 'the picture', shownPicture), { alt: 'Dropped Dot.PNG', blob: true });
    const id = createHash('sha256').update(png).digest('hex');
    const cache = join(dataHome, 'app.vessa.editor/draft-media');
    assert.deepEqual(readdirSync(cache), [id]);
    assert.deepEqual(readFileSync(join(cache, id)), png);
    await waitFor('the second attachment checkpointed', () => checkpointed(dataHome, at.name).media, (media) => media.length === 2);
    assert.deepEqual(checkpointed(dataHome, at.name).media, ['Dropped Dot.PNG', 'second.png'].map((name) =>
      ({ id, name, type: 'image/png', kind: 'image' })));
  });

  test('a drop of a picture and a document opens the document and puts the picture in the draft it landed on', async () => {
    const dataHome = mkdtempSync(join(scratch, 'data-'));
    const folder = mkdtempSync(join(scratch, 'drop-'));
    writeFileSync(join(folder, 'dot.png'), png);
    writeFileSync(join(folder, 'notes.md'), '# Notes\n');
    await start(dataHome);
    await run("document.getElementById('toast').hidden = true");
    const at = await draftWith('alpha\n', 0);
    await x.drop(window.id, at.x, at.y, ...['notes.md', 'dot.png'].map((name) => pathToFileURL(join(folder, name)).href));
    assert.equal(await waitInPage(app.session, 'the toast', shownToast), inserted);
    assert.equal(await run("return document.querySelector('#tabs .tab.active .tab-name').title"), 'notes.md');
    assert.equal(await run(editorText), '# Notes\n');
    assert.equal(checkpointed(dataHome, at.name).source, `${reference('dot.png')}alpha\n`);
  });

  test('a dropped picture over the size limit or empty gets the refusal of the insert dialog and nothing goes in', async () => {
    const dataHome = mkdtempSync(join(scratch, 'data-'));
    const folder = mkdtempSync(join(scratch, 'drop-'));
    const huge = join(folder, 'huge.png');
    writeFileSync(huge, png);
    truncateSync(huge, 2 ** 31);  // sparse: no disk space taken
    writeFileSync(join(folder, 'empty.png'), '');
    await start(dataHome);
    const at = await draftWith('alpha\n', 0);
    for (const name of ['huge.png', 'empty.png']) {
      await run("document.getElementById('toast').hidden = true");
      await x.drop(window.id, at.x, at.y, pathToFileURL(join(folder, name)).href);
      assert.equal(await waitInPage(app.session, `the toast for ${name}`, shownToast), '请选择支持的附件格式，大小需低于 6 MiB。');
      assert.equal(await run(editorText), 'alpha\n');
    }
    assert.ok(!existsSync(join(dataHome, 'app.vessa.editor/draft-media')) ||
      readdirSync(join(dataHome, 'app.vessa.editor/draft-media')).length === 0);
  });

  test('a picture dropped while no Markdown record is in the writing editor is refused with a notice', async () => {
    const dataHome = mkdtempSync(join(scratch, 'data-'));
    const folder = mkdtempSync(join(scratch, 'drop-'));
    writeFileSync(join(folder, 'dot.png'), png);
    writeFileSync(join(folder, 'data.json'), '{"a": 1}\n');
    await start(dataHome);
    await run("document.getElementById('toast').hidden = true");
    await x.drop(window.id, window.x + window.width / 2, window.y + window.height / 2, pathToFileURL(join(folder, 'data.json')).href);
    await waitInPage(app.session, 'data.json open', `
      return document.querySelector('#tabs .tab.active .tab-name')?.title === 'data.json' ? true : null;`);
    await run("document.getElementById('toast').hidden = true");
    await x.drop(window.id, window.x + window.width / 2, window.y + window.height / 2, pathToFileURL(join(folder, 'dot.png')).href);
    assert.equal(await waitInPage(app.session, 'the toast', shownToast), '请先在写作视图中打开 Markdown 文稿，再拖入图片或音频');
    assert.equal(await run("return document.querySelectorAll('#content .wm-media').length"), 0);
    assert.ok(!existsSync(join(dataHome, 'app.vessa.editor/draft-media')));
  });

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
