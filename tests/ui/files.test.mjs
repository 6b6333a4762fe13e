// File flows in browser mode, driven through the page: imports through the
// file input with real bytes, downloads read back through the browser's own
// download, and the compressed copy.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, test } from 'node:test';
import { gunzipSync } from 'node:zlib';
import { size } from '../../ui/app/dom.js';
import { useServedPage } from './support/served.mjs';

describe('file flows in the browser', () => {
  const served = useServedPage();
  let page;
  let problems;

  // A freshly loaded page: only the samples, the first one open. The pages
  // share one profile, so the workspace an earlier page left is dropped.
  async function fresh(init, { clock = false } = {}) {
    await page?.close();
    page = await served.browser.context.newPage();
    problems = [];
    page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
    await page.addInitScript(() => localStorage.clear());
    if (init) await page.addInitScript(init);
    if (clock) await page.clock.install();
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
  }

  const importFiles = (files) => page.setInputFiles('#file-input', files.map(([name, bytes]) => ({
    name, mimeType: 'text/plain', buffer: Buffer.from(bytes),
  })));
  const title = () => page.textContent('#filename');
  const toast = () => page.evaluate(() => {
    const node = document.getElementById('toast');
    return node.hidden ? null : node.textContent;
  });

  async function importOne(name, bytes) {
    await importFiles([[name, bytes]]);
    await page.waitForFunction((expected) => document.getElementById('filename').title === expected, name);
  }

  // Runs `act`, which starts one download; answers its name and bytes.
  async function downloaded(act) {
    const [download] = await Promise.all([page.waitForEvent('download'), act()]);
    return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
  }

  async function command(label) {
    await page.click('#quick-open');
    await page.fill('#panel input.field', label);
    await page.click(`#panel .dialog-choice:has-text("${label}")`);
  }

  // The "more" menu's save item; choosing it closes the menu.
  const saveButton = async () => {
    await page.click('#toolbar-menu summary');
    await page.click('#save-button');
  };

  test('decodes BOM and line endings on import and downloads the bytes it read', async () => {
    await fresh();
    const cases = [
      // name, bytes, status, mode
      ['bom-crlf.md', '\uFEFF# 标题\r\n\r\n正文\r\n', 'Markdown · CRLF · UTF-8', 'write'],
      ['bom-lf.md', '\uFEFF# 标题\n正文', 'Markdown · LF · UTF-8', 'write'],
      ['mixed.md', '# a\r\nb\nc\r\n', 'Markdown · 混合行尾 · UTF-8', 'source'],
      ['cr-only.md', '# a\rb\r', 'Markdown · 混合行尾 · UTF-8', 'source'],
      ['lone-cr.txt', 'a\r\nb\rc\r\n', '纯文本 · 混合行尾 · UTF-8', 'source'],
      ['lf.txt', 'a\nb\n', '纯文本 · LF · UTF-8', 'source'],
      ['crlf.json', '{\r\n  "a": 1\r\n}\r\n', '纯文本 · CRLF · UTF-8', 'split'],
      ['empty.md', '', 'Markdown · LF · UTF-8', 'write'],
    ];
    for (const [name, text, status, mode] of cases) {
      await importOne(name, text);
      assert.equal(await page.textContent('#status'), status, name);
      assert.equal(await page.getAttribute('#modes', 'data-selection'), mode, name);
      const mixed = status.includes('混合行尾');
      assert.equal(await toast(), mixed ? '编辑混合行尾文件时可能归一化行尾。' : null, name);

      const copy = await downloaded(saveButton);
      assert.deepEqual(copy, { name, bytes: Buffer.from(text) }, name);
      assert.equal(await toast(), `已下载 ${name}`, name);
      await page.evaluate(() => { document.getElementById('toast').hidden = true; });
    }
    // The CRLF file is held with LF and the BOM aside: the source editor shows two plain lines.
    await page.click('#files .file:has-text("bom-crlf")');
    await page.click('#modes [data-mode="source"]');
    const lines = await page.locator('#content .source-pane .cm-line').allTextContents();
    assert.deepEqual(lines, ['# 标题', '', '正文', '']);
    assert.deepEqual(problems, []);
  });

  test('an edited CRLF document downloads with BOM and CRLF restored', async () => {
    await fresh();
    await importOne('notes.md', '\uFEFFone\r\ntwo\r\n');
    await page.click('#content .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('three');
    await page.keyboard.press('Enter');
    await page.keyboard.type('four');
    assert.equal(await page.textContent('#status'), 'Markdown · CRLF · 有编辑');
    const copy = await downloaded(() => command('下载源文件'));
    assert.equal(copy.bytes.toString('utf8'), '\uFEFFone\r\ntwo\r\nthree\r\nfour');
  });

  test('import takes up to 8 MiB of strict UTF-8 and names every refusal', async () => {
    await fresh();
    const limit = 8 * 1024 * 1024;
    await importFiles([
      ['max.txt', Buffer.alloc(limit, 'a')],
      ['over.txt', Buffer.alloc(limit + 1, 'a')],
      ['overlong.md', Buffer.from([0x23, 0xc0, 0xaf])],
      ['surrogate.md', Buffer.from([0x23, 0xed, 0xa0, 0x80])],
      ['cut.md', Buffer.from([0x23, 0xe4, 0xb8])],
      ['bom-nul.md', Buffer.from('\uFEFF#\0')],
    ]);
    // The notes' toast; a later one about the recovery store may follow it.
    const shownNotes = await page.waitForFunction(() => {
      const text = document.getElementById('toast').textContent;
      return text.startsWith('未打开 ') && text;
    });
    const notes = [
      'over.txt（格式限制或超过 8 MiB）', 'overlong.md（需要 UTF-8 文本）', 'surrogate.md（需要 UTF-8 文本）',
      'cut.md（需要 UTF-8 文本）', 'bom-nul.md（需要 UTF-8 文本）',
    ];
    assert.equal(await shownNotes.jsonValue(), `未打开 ${notes.join('、')}`);
    assert.equal(await title(), 'max.txt');
    assert.equal(await page.textContent('#status'), '纯文本 · LF · UTF-8 · 大文件模式');
  });

  // The bound counts bytes, not characters: each 中 is three bytes.
  test('a Markdown file of 393,216 bytes opens in the line window, one byte less in the writing editor', async () => {
    await fresh();
    await importOne('at-bound.md', '中'.repeat(131072));
    assert.equal(await page.locator('#content textarea#source').count(), 1);
    assert.equal(await page.textContent('#status'), 'Markdown · LF · UTF-8 · 大文件模式');

    await importOne('below-bound.md', `${'中'.repeat(131071)}ab`);
    assert.equal(await page.locator('#content .writing-pane .cm-content').count(), 1);
    assert.equal(await page.getAttribute('#modes', 'data-selection'), 'write');
    assert.equal(await page.textContent('#status'), 'Markdown · LF · UTF-8');
  });

  test('the compressed copy of an empty draft is a gzip stream of nothing', async () => {
    await fresh();
    await page.click('#new-button');
    assert.equal(await title(), '未命名-5');
    await command('压缩副本');
    const dialog = () => page.evaluate(() => ({
      title: document.getElementById('dialog-title').textContent,
      className: document.getElementById('panel').className,
      paragraphs: [...document.querySelectorAll('#dialog-body > p')].map((p) => p.textContent),
      buttons: [...document.querySelectorAll('#dialog-body .dialog-actions button')]
        .map((button) => [button.textContent, button.className, button.disabled]),
    }));
    assert.deepEqual(await dialog(), {
      title: '压缩副本',
      className: '',
      paragraphs: ['原文 0 B · gzip · 文本副本', ''],
      buttons: [['生成压缩副本', 'primary', false]],
    });

    await page.click('#dialog-body button:text-is("生成压缩副本")');
    await page.waitForSelector('#dialog-body button:text-is("下载 未命名-5.md.gz")');
    const copy = await downloaded(() => page.click('#dialog-body button:text-is("下载 未命名-5.md.gz")'));
    assert.equal(copy.name, '未命名-5.md.gz');
    assert.equal(gunzipSync(copy.bytes).length, 0);
    assert.deepEqual((await dialog()).paragraphs, ['原文 0 B · gzip · 文本副本', `压缩后 ${size(copy.bytes.length)}`]);
    assert.deepEqual((await dialog()).buttons, [['下载 未命名-5.md.gz', 'primary', false]]);
  });

  test('the compressed copy holds the text on disk: BOM and CRLF included', async () => {
    await fresh();
    const text = `\uFEFF${'第一行，重复的内容。\r\n'.repeat(200)}`;
    await importOne('long.md', text);
    await command('压缩副本');
    assert.equal(await page.textContent('#dialog-body > p'), `原文 ${size(Buffer.byteLength(text))} · gzip · 文本副本`);
    await page.click('#dialog-body button:text-is("生成压缩副本")');
    const copy = await downloaded(() => page.click('#dialog-body button:text-is("下载 long.md.gz")'));
    assert.equal(gunzipSync(copy.bytes).toString('utf8'), text);
  });

  test('without gzip support the copy cannot start; a failed compression can be retried', async () => {
    await fresh(() => { delete window.CompressionStream; });
    await command('压缩副本');
    assert.deepEqual(await page.evaluate(() => [
      document.querySelector('#dialog-body .compression-status').textContent,
      document.querySelector('#dialog-body .dialog-actions button').disabled,
    ]), ['当前浏览器不支持 gzip 压缩。', true]);

    // A stream that fails once the data has passed through it.
    await fresh(() => {
      window.CompressionStream = class extends TransformStream {
        constructor() {
          super({ flush() { throw new Error('no room'); } });
        }
      };
    });
    await command('压缩副本');
    await page.click('#dialog-body button:text-is("生成压缩副本")');
    await page.waitForFunction(() => document.querySelector('#dialog-body .compression-status').textContent !== '');
    assert.deepEqual(await page.evaluate(() => [
      document.querySelector('#dialog-body .compression-status').textContent,
      [...document.querySelectorAll('#dialog-body .dialog-actions button')].map((button) => [button.textContent, button.disabled]),
    ]), ['当前浏览器无法压缩此文件。', [['生成压缩副本', false]]]);
  });

  test('a download keeps its address for 30 s, then revokes it', async () => {
    await fresh(() => {
      window.__revoked = [];
      const revoke = URL.revokeObjectURL;
      URL.revokeObjectURL = (url) => {
        window.__revoked.push(url);
        revoke(url);
      };
    }, { clock: true });
    await page.clock.pauseAt(Date.now() + 60_000);
    await downloaded(saveButton);
    await page.clock.runFor(29_999);
    assert.deepEqual(await page.evaluate(() => window.__revoked.length), 0);
    await page.clock.runFor(1);
    assert.deepEqual(await page.evaluate(() => window.__revoked.map((url) => url.slice(0, 5))), ['blob:']);
    assert.equal(await page.locator('a[download]').count(), 0, 'the temporary link is gone');
  });
});
