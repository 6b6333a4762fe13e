// Attachments in browser mode: the insert dialog and its checks, the bytes in
// IndexedDB, the picture in the writing editor, paste and drop, the way back
// through a reload, and the pruning of bytes nothing refers to.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { newTab } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';
import { readStoredText, seedWorkspace } from './support/workspace.mjs';

// A 1×1 picture the page can decode, so a shown image has a size.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const picture = (name, buffer = png, mimeType = 'image/png') => ({ name, mimeType, buffer });
const sizeRefusal = '请选择支持的附件格式，大小需低于 6 MiB。';
const inserted = '附件已插入并保存到草稿';

// Runs in the page: the ids in the attachment database, read with the same
// schema the page creates.
function installProbe() {
  window.storedIds = () => new Promise((resolve, reject) => {
    const open = indexedDB.open('vessa-markdown-attachments', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const keys = db.transaction('files', 'readonly').objectStore('files').getAllKeys();
      keys.onsuccess = () => {
        db.close();
        resolve(keys.result.sort());
      };
      keys.onerror = () => reject(keys.error);
    };
  });
  // Sets `gone` once `id` has left the database.
  window.watchGone = (id) => {
    window.gone = false;
    const check = async () => {
      if ((await window.storedIds()).includes(id)) setTimeout(check, 50);
      else window.gone = true;
    };
    check();
  };
  window.putStored = (id, text) => new Promise((resolve, reject) => {
    const open = indexedDB.open('vessa-markdown-attachments', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const transaction = db.transaction('files', 'readwrite');
      transaction.objectStore('files').put(new File([text], 'x.png', { type: 'image/png' }), id);
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  });
}

describe('attachments in the browser', () => {
  const served = useServedPage();
  let page;
  let problems;

  // A new tab; `stored` (a workspace object) is in its storage when it first
  // loads, and reloads keep what the page itself wrote.
  async function load(stored = null) {
    await page?.close();
    ({ page, problems } = await newTab(served.browser.context));
    await page.addInitScript(seedWorkspace, [stored && JSON.stringify(stored), null]);
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.evaluate(installProbe);
    await page.locator('#files .file').nth(3).waitFor();
  }

  async function newDraft() {
    await load();
    await page.click('#new-button');
    await page.locator('#content .cm-content').waitFor();
  }

  const editorText = () => page.evaluate(() => document.querySelector('#content .cm-content').cmTile.root.view.state.doc.toString());
  const storedTabs = async () => JSON.parse(await page.evaluate(readStoredText))?.tabs;
  const storedIds = () => page.evaluate(() => window.storedIds());
  const shownMedia = () => page.evaluate(() => [...document.querySelectorAll('#content .wm-media')]
    .map((node) => `${node.tagName.toLowerCase()} ${node.alt ?? node.getAttribute('aria-label')} ${node.src.startsWith('blob:')}`));

  function clearToast() {
    return page.evaluate(() => {
      const toast = document.getElementById('toast');
      toast.textContent = '';
      toast.hidden = true;
    });
  }

  // The next toast's text.
  async function nextToast() {
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
    return page.textContent('#toast');
  }

  // Chooses "图片" or "音频" in the insert dialog and hands `file` to the file
  // chooser it opens; resolves to the toast and the chooser's accept list.
  async function insertThrough(choice, file) {
    await clearToast();
    await page.click('#insert-button');
    const chooser = page.waitForEvent('filechooser');
    await page.click(`#dialog-body .dialog-choice:has-text("${choice}")`);
    await (await chooser).setFiles(file);
    const accept = await page.getAttribute('#media-input', 'accept');
    return { toast: await nextToast(), accept };
  }

  // Waits for every picture of the writing editor to be decoded.
  const picturesDecoded = () => page.waitForFunction(() => [...document.querySelectorAll('#content img.wm-media')]
    .every((image) => image.complete && image.naturalWidth > 0));

  test('the insert dialog comes from the button and the palette, for Markdown records only', async () => {
    await load();
    const dialog = () => page.evaluate(() => ({
      title: document.getElementById('dialog-title').textContent,
      text: document.querySelector('#dialog-body > p').textContent,
      choices: [...document.querySelectorAll('#dialog-body .dialog-choice')]
        .map((node) => `${node.querySelector('[data-icon]').dataset.icon} ${node.textContent}`),
    }));
    const expected = { title: '插入附件', text: '选择本机文件，在文档中插入相对路径。附件可单独下载。', choices: ['image 图片', 'audio 音频'] };
    await page.click('#insert-button');
    assert.deepEqual(await dialog(), expected);
    await page.click('#panel .dialog-header button');
    await page.click('#quick-open');
    await page.fill('#panel input.field', '插入附件');
    await page.click('#dialog-body .dialog-choice:has-text("插入附件")');
    assert.deepEqual(await dialog(), expected);
    await page.click('#panel .dialog-header button');

    await page.click('#files .file[title="接口样例.json"]');
    assert.equal(await page.isDisabled('#insert-button'), true);
    await page.click('#quick-open');
    await page.fill('#panel input.field', '插入附件');
    assert.equal(await page.isDisabled('#dialog-body .dialog-choice:has-text("插入附件")'), true);
  });

  test('a picture goes in under its safe name, with its bytes in the database and its entry in the workspace', async () => {
    await newDraft();
    const { toast, accept } = await insertThrough('图片', picture('a(1)#b?.png'));
    assert.equal(toast, inserted);
    assert.equal(accept, 'image/png,image/jpeg,image/gif,image/webp,image/avif');
    assert.equal(await editorText(), '\n\n![a_1__b_.png](<./assets/a_1__b_.png>)\n');
    await picturesDecoded();
    assert.deepEqual(await shownMedia(), ['img a_1__b_.png true']);

    // The checkpoint was written before the toast.
    const [tab] = (await storedTabs()).filter((entry) => entry.name === '未命名-5.md');
    assert.equal(tab.media.length, 1);
    const [entry] = tab.media;
    assert.deepEqual(Object.keys(entry), ['id', 'name', 'type', 'kind']);
    assert.match(entry.id, /^[0-9a-f]{32}$/);
    assert.deepEqual({ ...entry, id: '' }, { id: '', name: 'a_1__b_.png', type: 'image/png', kind: 'image' });
    assert.ok((await storedIds()).includes(entry.id));

    // The same bytes come back after a reload, read from the database.
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(installProbe);
    await page.locator('#content img.wm-media').waitFor();
    await picturesDecoded();
    assert.deepEqual(await shownMedia(), ['img a_1__b_.png true']);
    assert.deepEqual(problems, []);
  });

  test('a backtick in the name is replaced, so the reference stays a picture', async () => {
    await newDraft();
    assert.equal((await insertThrough('图片', picture('a`b.png'))).toast, inserted);
    assert.equal(await editorText(), '\n\n![a_b.png](<./assets/a_b.png>)\n');
    await picturesDecoded();
    assert.deepEqual(await shownMedia(), ['img a_b.png true']);
  });

  test('audio types are normalised and the chooser offers audio', async () => {
    const cases = [
      ['a.wav', 'audio/x-wav', 'audio/wav'],
      ['b.M4A', '', 'audio/mp4'],
      ['c.m4a', 'audio/x-m4a', 'audio/x-m4a'],
    ];
    await newDraft();
    for (const [name, mimeType, type] of cases) {
      const { toast, accept } = await insertThrough('音频', { name, mimeType, buffer: Buffer.from('RIFF') });
      assert.equal(toast, inserted, name);
      assert.equal(accept, 'audio/mpeg,audio/wav,audio/mp4,audio/ogg,audio/x-m4a,.m4a');
      const [tab] = (await storedTabs()).filter((entry) => entry.name === '未命名-5.md');
      assert.equal(tab.media.at(-1).type, type, name);
    }
    assert.ok((await editorText()).endsWith('\n\n[c.m4a](<./assets/c.m4a>)\n'));
    assert.deepEqual((await shownMedia()).sort(), ['audio a.wav true', 'audio b.M4A true', 'audio c.m4a true']);
  });

  test('refused files leave the text, the entries and the database as they were', async () => {
    await newDraft();
    assert.equal((await insertThrough('图片', picture('same.png'))).toast, inserted);
    const before = { text: await editorText(), ids: await storedIds() };
    const cases = [
      ['one byte over 6 MiB', '图片', picture('big.png', Buffer.alloc(6291457)), sizeRefusal],
      ['empty', '图片', picture('empty.png', Buffer.alloc(0)), sizeRefusal],
      ['a picture as audio', '音频', picture('wrong.png'), sizeRefusal],
      ['not an attachment type', '图片', picture('photo.bmp', png, 'image/bmp'), sizeRefusal],
      ['the same name again', '图片', picture('same.png'), '此文档已有同名附件。'],
    ];
    for (const [label, choice, file, message] of cases) {
      assert.equal((await insertThrough(choice, file)).toast, message, label);
      assert.equal(await editorText(), before.text, label);
      assert.deepEqual(await storedIds(), before.ids, label);
    }
    // Exactly 6 MiB is still accepted.
    assert.equal((await insertThrough('图片', picture('max.png', Buffer.alloc(6291456)))).toast, inserted);
  });

  test('the reference goes through the source view, or straight into a record shown nowhere', async () => {
    await newDraft();
    await page.keyboard.insertText('源码');
    await page.click('#modes [data-mode="source"]');
    await page.focus('#content .cm-content');
    await page.keyboard.press('Control+End');
    assert.equal((await insertThrough('图片', picture('source.png'))).toast, inserted);
    assert.equal(await editorText(), '源码\n\n![source.png](<./assets/source.png>)\n');

    // The chooser is still open when the user moves to another tab.
    await clearToast();
    await page.click('#insert-button');
    const chooser = page.waitForEvent('filechooser');
    await page.click('#dialog-body .dialog-choice:has-text("图片")');
    await page.click('#files .file[title="雾散之前.md"]');
    await (await chooser).setFiles(picture('away.png'));
    assert.equal(await nextToast(), inserted);
    await page.click('#tabs .tab-name[title="未命名-5.md"]');
    await page.click('#modes [data-mode="write"]');
    assert.equal(await editorText(),
      '源码\n\n![source.png](<./assets/source.png>)\n\n\n![away.png](<./assets/away.png>)\n');
    await picturesDecoded();
    assert.deepEqual(await shownMedia(), ['img source.png true', 'img away.png true']);
    assert.equal(await page.isVisible('#dirty'), true);
  });

  test('concurrent loads of one entry, or of one id, share a single read', async () => {
    await load();
    const outcome = await page.evaluate(async () => {
      const file = new File(['bytes'], 'in.png', { type: 'image/png' });
      const id = await VessaAssets.store(file);
      let reads = 0;
      const get = IDBObjectStore.prototype.get;
      IDBObjectStore.prototype.get = function (...args) {
        reads += 1;
        return get.apply(this, args);
      };
      const entry = { id, name: 'shown.png', type: 'image/png', kind: 'image' };
      // The same bytes under another name, as in a second document.
      const twin = { id, name: 'twin.png', type: 'image/png', kind: 'image' };
      const [first, second] = await Promise.all([VessaAssets.hydrate(entry), VessaAssets.hydrate(entry), VessaAssets.hydrate(twin)]);
      const again = await VessaAssets.hydrate(entry);
      const missing = await VessaAssets.hydrate({ id: '0'.repeat(32), name: 'x.png', type: 'image/png', kind: 'image' })
        .then(() => 'loaded', String);
      IDBObjectStore.prototype.get = get;
      return {
        reads,
        same: first === entry && second === entry && again === entry,
        file: [entry.file.name, entry.file.type, await entry.file.text()],
        url: entry.url.startsWith('blob:'),
        twin: [twin.file.name, twin.url !== entry.url],
        loading: 'loading' in entry,
        missing,
      };
    });
    assert.deepEqual(outcome, {
      reads: 2, same: true, file: ['shown.png', 'image/png', 'bytes'], url: true, twin: ['twin.png', true], loading: false,
      missing: 'Error: 草稿附件已缺失',
    });
  });

  test('the 65th attachment is refused even when the references are gone from the text', async () => {
    const media = Array.from({ length: 64 }, (_, index) => ({
      id: index.toString(16).padStart(32, '0'), name: `${index}.png`, type: 'image/png', kind: 'image',
    }));
    await load({ active: 0, tabs: [{ name: '满额.md', mode: 'write', line: 1, sample: false, nativeId: null, dirty: true, media, source: '正文' }] });
    // None of the 64 has bytes.
    assert.equal(await nextToast(), '部分草稿附件无法恢复');
    assert.equal((await insertThrough('图片', picture('65.png'))).toast, '每篇文稿最多保留 64 个附件');
    assert.equal(await editorText(), '正文');
  });

  test('an attachment whose bytes are gone stays plain text with a notice', async () => {
    const media = [{ id: 'f'.repeat(32), name: '丢失.png', type: 'image/png', kind: 'image' }];
    const source = '![丢失.png](<./assets/丢失.png>)\n\n末行';
    await load({ active: 0, tabs: [{ name: '缺失.md', mode: 'write', line: 1, sample: false, nativeId: null, dirty: true, media, source }] });
    assert.equal(await nextToast(), '部分草稿附件无法恢复');
    assert.deepEqual(await shownMedia(), []);
    const firstLine = await page.textContent('#content .cm-line');
    assert.equal(firstLine, '![丢失.png](<./assets/丢失.png>)');
  });

  describe('paste and drop into the writing editor', () => {
    // Dispatches a paste or a drop of one file on the writing editor. A drop
    // lands on whatever is at the end of the text, or `margin` pixels left of
    // the column's start on the first line.
    function deliver(kind, { name, mimeType, buffer }, { plainText = null, margin = null } = {}) {
      return page.evaluate(({ kind, name, mimeType, bytes, plainText, margin }) => {
        const content = document.querySelector('#content .cm-content');
        const { view } = content.cmTile.root;
        const data = new DataTransfer();
        data.items.add(new File([Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0))], name, { type: mimeType }));
        if (plainText !== null) data.setData('text/plain', plainText);
        if (kind === 'paste') {
          content.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
          return;
        }
        const at = view.coordsAtPos(margin === null ? view.state.doc.length : 0);
        const x = margin === null ? at.left : content.getBoundingClientRect().left - margin;
        const y = (at.top + at.bottom) / 2;
        const target = document.elementFromPoint(x, y);
        for (const type of ['dragover', 'drop']) {
          target.dispatchEvent(new DragEvent(type, { dataTransfer: data, clientX: x, clientY: y, bubbles: true, cancelable: true }));
        }
      }, { kind, name, mimeType, bytes: buffer.toString('base64'), plainText, margin });
    }

    async function draftWith(text) {
      await newDraft();
      await page.keyboard.insertText(text);
      await page.keyboard.press('Control+Home');
      await clearToast();
    }

    test('a pasted picture goes in at the cursor', async () => {
      await draftWith('前文');
      await deliver('paste', picture('image.png'));
      assert.equal(await nextToast(), inserted);
      assert.equal(await editorText(), '\n\n![image.png](<./assets/image.png>)\n前文');
      await picturesDecoded();
      assert.deepEqual(await shownMedia(), ['img image.png true']);
    });

    test('a paste that also carries plain text pastes the text', async () => {
      await draftWith('前文');
      const before = await storedIds();
      await deliver('paste', picture('image.png'), { plainText: '文字' });
      assert.equal(await editorText(), '文字前文');
      assert.deepEqual(await storedIds(), before);
      assert.equal(await page.textContent('#toast'), '');
    });

    test('dropped files go in where they land, through the same checks', async () => {
      await draftWith('第一段\n\n第二段');
      await deliver('drop', picture('drop.png'));
      assert.equal(await nextToast(), inserted);
      assert.equal(await editorText(), '第一段\n\n第二段\n\n![drop.png](<./assets/drop.png>)\n');
      await clearToast();
      await deliver('drop', { name: 'voice.wav', mimeType: 'audio/x-wav', buffer: Buffer.from('RIFF') });
      assert.equal(await nextToast(), inserted);
      assert.ok((await editorText()).endsWith('\n\n[voice.wav](<./assets/voice.wav>)\n'));
      await clearToast();
      await deliver('drop', picture('notes.pdf', Buffer.from('%PDF'), 'application/pdf'));
      assert.equal(await nextToast(), sizeRefusal);
      assert.deepEqual((await shownMedia()).sort(), ['audio voice.wav true', 'img drop.png true']);
      // Beside the column, on the first line.
      await clearToast();
      const before = await editorText();
      await deliver('drop', picture('margin.png'), { margin: 10 });
      assert.equal(await nextToast(), inserted);
      assert.equal(await editorText(), `\n\n![margin.png](<./assets/margin.png>)\n${before}`);
      assert.equal(page.url(), `${served.host.url}index.html`);
    });
  });

  test('a document edited while the bytes are stored is left alone, and the stored bytes go at the next start', async () => {
    await newDraft();
    // Holds the store's answer until the test has typed.
    await page.evaluate(() => {
      const real = window.VessaAssets;
      let release;
      const gate = new Promise((resolve) => { release = resolve; });
      window.releaseStore = release;
      window.VessaAssets = {
        ...real,
        store: async (file) => {
          const id = await real.store(file);
          window.heldId = id;
          await gate;
          return id;
        },
      };
    });
    await clearToast();
    await page.click('#insert-button');
    const chooser = page.waitForEvent('filechooser');
    await page.click('#dialog-body .dialog-choice:has-text("图片")');
    await (await chooser).setFiles(picture('late.png'));
    await page.waitForFunction(() => window.heldId);
    const held = await page.evaluate(() => window.heldId);
    await page.focus('#content .cm-content');
    await page.keyboard.insertText('改动');
    await page.evaluate(() => window.releaseStore());
    assert.equal(await nextToast(), '文稿已变化，请重新选择插入位置');
    assert.equal(await editorText(), '改动');
    assert.ok((await storedIds()).includes(held));

    // A byte record referred to by the restored workspace stays; the
    // refused one and a stray one go.
    assert.equal((await insertThrough('图片', picture('kept.png'))).toast, inserted);
    const [tab] = (await storedTabs()).filter((entry) => entry.name === '未命名-5.md');
    const kept = tab.media[0].id;
    const stray = 'e'.repeat(32);
    await page.evaluate((id) => window.putStored(id, 'stray'), stray);
    const ids = await storedIds();
    for (const id of [held, kept, stray]) assert.ok(ids.includes(id), id);

    // Earlier tests' tabs left their bytes too: only the kept one stays.
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(installProbe);
    await page.evaluate((id) => window.watchGone(id), stray);
    await page.waitForFunction(() => window.gone);
    assert.deepEqual(await storedIds(), [kept]);
    await page.locator('#content img.wm-media').waitFor();
    assert.deepEqual(problems, []);
  });
});
