// The export popover in browser mode: the real runner loads the real export
// scripts from the served page, and finished files arrive through the
// browser's own download.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { describe, test } from 'node:test';
import { previewText } from '../../ui/app/export-preview.js';
import { exportName } from '../../ui/plugins/export-name.js';
import { useServedPage } from './support/served.mjs';
import { seedWorkspace } from './support/workspace.mjs';

const run = promisify(execFile);

const docxType = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const tooLarge = '当前导出插件支持 256 KiB 以内的源文本。';
const unavailable = '无法加载本地插件文件，请检查原型目录是否完整。';
const badResult = '生成文件为空或超过 32 MiB，请减少图片或拆分文档。';
// A 1×1 picture the page can decode.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

describe('export names and the page preview', () => {
  test('the file name drops the last extension only', () => {
    const cases = [
      ['雾散之前.md', 'pdf', '雾散之前.pdf'],
      ['雾散之前.md', 'docx', '雾散之前.docx'],
      ['a.b.md', 'docx', 'a.b.docx'],
      ['README', 'pdf', 'README.pdf'],
      ['notes.', 'pdf', 'notes.pdf'],
      ['.md', 'pdf', '.pdf'],
    ];
    for (const [name, id, expected] of cases) assert.equal(exportName(name, id), expected, name);
  });

  test('the preview takes the first heading as title and three cleaned lines', () => {
    const long = '长'.repeat(200);
    const cases = [
      // snapshot, title, paragraphs
      [{ name: 'a.md', type: 'Markdown', source: 'intro\r\n# 标题\n\n---\n## 小节\n> 引用\n- 项\n* 星\n' },
        '标题', ['intro', '小节', '引用']],
      // No whitespace after the marks: nothing is removed; "#x" is no title.
      [{ name: 'b.md', type: 'Markdown', source: '#x\n-y\n+ z\n-- \n' }, 'b.md', ['#x', '-y', 'z']],
      // Only one list mark goes; a run of # and > goes as a whole.
      [{ name: 'c.md', type: 'Markdown', source: '- - two\n>> # deep\n##\tTab' }, 'c.md', ['- two', '# deep', 'Tab']],
      [{ name: 'd.md', type: 'Markdown', source: `# ${long}\n${long}` }, '长'.repeat(103), ['长'.repeat(110)]],
      // Only Markdown has a heading title.
      [{ name: 'e.txt', type: '纯文本', source: '# not a title\nbody' }, 'e.txt', ['not a title', 'body']],
      // Lines beyond the first 3000 characters are not read.
      [{ name: 'f.md', type: 'Markdown', source: `${'\n'.repeat(3000)}# late\nlate` }, 'f.md', []],
    ];
    for (const [snapshot, title, paragraphs] of cases) {
      assert.deepEqual(previewText(snapshot), { title, paragraphs }, snapshot.name);
    }
  });
});

describe('export popover in the browser', () => {
  const served = useServedPage();
  let page;
  let problems;
  let downloads;

  // A freshly loaded page with the samples, 雾散之前.md active. `preferences`
  // are the saved plugin preferences the page finds; `init` runs with
  // `initArg` before the page's scripts.
  async function fresh(preferences = null, init = null, initArg = undefined) {
    await page?.close();
    page = await served.browser.context.newPage();
    problems = [];
    downloads = [];
    page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
    page.on('download', (download) => downloads.push(download));
    await page.addInitScript((saved) => {
      localStorage.clear();
      if (saved) localStorage.setItem('vessa-markdown-plugins', JSON.stringify(saved));
    }, preferences);
    if (init) await page.addInitScript(init, initArg);
    await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
    await page.locator('#files .file').nth(3).waitFor();
  }

  async function importDocument(name, text) {
    await page.setInputFiles('#file-input', [{ name, mimeType: 'text/plain', buffer: Buffer.from(text) }]);
    await page.waitForFunction((expected) => document.getElementById('filename').title === expected, name);
  }

  const isOpen = () => page.evaluate(() => document.getElementById('export-popover').matches(':popover-open'));

  async function openExport() {
    await page.click('#export-button');
    await page.waitForFunction(() => document.getElementById('export-popover').matches(':popover-open'));
  }

  // What the popover shows.
  const shown = () => page.evaluate(() => {
    const body = document.getElementById('export-body');
    const text = (selector) => body.querySelector(selector)?.textContent ?? null;
    const action = body.querySelector('.export-actions button');
    return {
      options: [...body.querySelectorAll('.export-option')].map((option) => [
        option.dataset.format, option.getAttribute('aria-pressed'), option.disabled]),
      fileName: text('.export-filename'),
      note: text('.export-note'),
      status: text('.export-status'),
      action: action && [action.textContent, action.disabled],
    };
  });

  // What the popover shows with PDF chosen and nothing running.
  const pdfChosen = (status = '') => ({
    options: [['pdf', 'true', false], ['docx', 'false', false]],
    fileName: '雾散之前.pdf',
    note: '固定版式 · 页面为图像',
    status,
    action: ['生成 PDF', false],
  });

  const action = () => page.click('#export-body .export-actions button');
  const choose = (id) => page.click(`#export-body .export-option[data-format="${id}"]`);

  // Starts a generation and waits until it has ended, well or not.
  async function generate() {
    await action();
    await page.waitForFunction(() => {
      const button = document.querySelector('#export-body .export-actions button');
      return button && !button.disabled;
    });
    return shown();
  }

  // Presses the action of a generated file; answers the download's name and bytes.
  async function save() {
    const [download] = await Promise.all([page.waitForEvent('download'), action()]);
    return { name: download.suggestedFilename(), bytes: await readFile(await download.path()) };
  }

  // Holds the writer's script back until the answer's `release` is called;
  // `requested` resolves once the page has asked for it. The script served
  // counts the writer's calls in `window.writerCalls`.
  async function holdWriter(path, writer) {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    let seen;
    const requested = new Promise((resolve) => { seen = resolve; });
    await page.route(`**/${path}`, async (route) => {
      seen();
      await held;
      const response = await route.fetch();
      const counting = `;(() => {
        const real = window.${writer};
        window.writerCalls = 0;
        window.${writer} = (...args) => { window.writerCalls += 1; return real(...args); };
      })();`;
      await route.fulfill({ response, body: `${await response.text()}${counting}` });
    });
    return { requested, release };
  }

  // Releases a held writer whose job was cancelled meanwhile: once its
  // script has run, the job has met its next checkpoint, which must end it
  // before the writer is called.
  async function releaseCancelled(held, path) {
    held.release();
    await page.waitForFunction(() => window.writerCalls !== undefined);
    assert.equal(await page.evaluate(() => window.writerCalls), 0, 'the cancelled job never reached the writer');
    await page.unroute(`**/${path}`);
  }

  test('exports the sample as PDF and DOCX under its own name', async () => {
    await fresh();
    await openExport();
    const preview = await page.evaluate(() => {
      const stage = document.querySelector('#export-body .export-stage .export-page');
      return [...stage.children].map((node) => [node.localName, node.textContent]);
    });
    assert.deepEqual(preview.slice(0, 3), [['small', '页首预览'], ['strong', '雾散之前'], ['p', '北岸手记 · 11 月 24 日']]);
    assert.equal(preview.length, 5);
    assert.deepEqual(await page.evaluate(() => {
      const group = document.querySelector('#export-body .export-options');
      return [group.getAttribute('role'), group.getAttribute('aria-label'),
        [...group.children].map((option) => [option.querySelector('strong').textContent, option.querySelector('small').textContent])];
    }), ['group', '导出格式', [
      ['PDF', '把 Markdown 排成固定版式的 A4 文档，适合打印和传阅。'],
      ['DOCX', '保留标题、表格与图片，导出可在 Word 中继续编辑的文档。'],
    ]]);
    assert.deepEqual(await shown(), pdfChosen());

    // The writer is held back while the running state is read.
    const held = await holdWriter('export/pdf.js', 'VessaWritePDF');
    await action();
    await held.requested;
    assert.deepEqual(await shown(), {
      options: [['pdf', 'true', true], ['docx', 'false', true]],
      fileName: '雾散之前.pdf',
      note: '固定版式 · 页面为图像',
      status: '正在本地生成 PDF…',
      action: ['生成 PDF', true],
    });
    held.release();
    await page.waitForFunction(() => !document.querySelector('#export-body .export-actions button').disabled);
    await page.unroute('**/export/pdf.js');
    const pdf = await shown();
    assert.match(pdf.status, /^已生成 · \d+\.\d KiB$|^已生成 · \d+\.\d\d MiB$/);
    assert.deepEqual(pdf.action, ['下载 PDF', false]);
    // The same result is saved again on every press.
    for (let round = 0; round < 2; round += 1) {
      const saved = await save();
      assert.equal(saved.name, '雾散之前.pdf');
      assert.equal(saved.bytes.subarray(0, 5).toString('latin1'), '%PDF-');
    }

    await choose('docx');
    assert.deepEqual(await shown(), {
      options: [['pdf', 'false', false], ['docx', 'true', false]],
      fileName: '雾散之前.docx',
      note: '保留可编辑文字与标题结构',
      status: '',
      action: ['生成 DOCX', false],
    });
    // The PDF result went with the choice.
    await choose('pdf');
    assert.deepEqual((await shown()).action, ['生成 PDF', false]);
    await choose('docx');
    assert.match((await generate()).status, /^已生成 · /);
    const docx = await save();
    assert.equal(docx.name, '雾散之前.docx');
    assert.equal(docx.bytes.subarray(0, 2).toString('latin1'), 'PK');
    assert.equal(downloads.length, 3);
    assert.deepEqual(problems, []);
  });

  test('a name with two dots keeps the first; the size limit counts UTF-16 units and UTF-8 bytes', async () => {
    await fresh();
    await importDocument('a.b.md', '# a.b\n\ntext\n');
    await openExport();
    await choose('docx');
    assert.equal((await shown()).fileName, 'a.b.docx');
    assert.match((await generate()).status, /^已生成 · /);
    assert.equal((await save()).name, 'a.b.docx');

    const cases = [
      // name, text, refused
      ['ascii-limit.md', 'a'.repeat(262144), false],
      ['ascii-over.md', 'a'.repeat(262145), true],
      // 87381 × 3 + 1 bytes: at the limit.
      ['han-limit.md', `${'雾'.repeat(87381)}a`, false],
      // 300000 bytes in 100000 units.
      ['han-over.md', '雾'.repeat(100000), true],
    ];
    for (const [name, text, refused] of cases) {
      await importDocument(name, text);
      await openExport();
      await choose('docx');
      const outcome = await generate();
      if (refused) assert.equal(outcome.status, tooLarge, name);
      else assert.match(outcome.status, /^已生成 · /, name);
      // The controls are back for another try.
      assert.deepEqual(outcome.options, [['pdf', 'false', false], ['docx', 'true', false]], name);
      await page.keyboard.press('Escape');
    }
    assert.deepEqual(problems, []);
  });

  test('only enabled, installed exporters are offered; with none the plugin centre is offered', async () => {
    const cases = [
      // preferences, options, first file name
      [{ pdf: { installed: true, enabled: false } }, [['docx', 'true', false]], '雾散之前.docx'],
      [{ pdf: { installed: false, enabled: true } }, [['docx', 'true', false]], '雾散之前.docx'],
      [{ docx: { installed: true, enabled: false } }, [['pdf', 'true', false]], '雾散之前.pdf'],
    ];
    for (const [preferences, options, fileName] of cases) {
      await fresh(preferences);
      await openExport();
      const state = await shown();
      assert.deepEqual([state.options, state.fileName], [options, fileName], JSON.stringify(preferences));
    }

    await fresh({ pdf: { installed: true, enabled: false }, docx: { installed: false, enabled: true } });
    await openExport();
    assert.deepEqual(await page.evaluate(() => [...document.getElementById('export-body').children]
      .map((node) => [node.localName, node.className, node.textContent])), [
      ['p', 'export-empty', '在插件中启用 PDF 或 DOCX 后即可导出。'],
      ['button', 'primary', '打开插件'],
    ]);
    assert.deepEqual(problems, []);
  });

  test('the export button, the close button, Escape and a click outside close the popover', async () => {
    await fresh();
    const expanded = () => page.getAttribute('#export-button', 'aria-expanded');
    const focused = () => page.evaluate(() => document.activeElement?.id);
    await openExport();
    assert.equal(await expanded(), 'true');
    await page.click('#export-button');
    await page.waitForFunction(() => !document.getElementById('export-popover').matches(':popover-open'));
    assert.equal(await expanded(), 'false');

    await openExport();
    await page.click('#export-close');
    assert.equal(await isOpen(), false);
    assert.equal(await focused(), 'export-button');
    await page.waitForFunction(() => document.getElementById('export-button').getAttribute('aria-expanded') === 'false');

    // Escape is the popover's before any other listener sees it, and not
    // while an input method composes.
    await page.evaluate(() => {
      window.escapesSeen = 0;
      window.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') window.escapesSeen += 1;
      });
    });
    await openExport();
    await page.focus('#export-body .export-option[data-format="docx"]');
    // Composing, as Chromium and as WebKit tell it.
    for (const composing of [{ isComposing: true }, { keyCode: 229 }]) {
      await page.evaluate((init) => document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {
        key: 'Escape', bubbles: true, cancelable: true, ...init,
      })), composing);
      assert.equal(await isOpen(), true, JSON.stringify(composing));
    }
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
    assert.equal(await focused(), 'export-button');
    assert.equal(await page.evaluate(() => window.escapesSeen), 2, 'only the composing keys went on');

    await openExport();
    await page.mouse.click(400, 400);
    await page.waitForFunction(() => !document.getElementById('export-popover').matches(':popover-open'));
    await page.waitForFunction(() => document.getElementById('export-button').getAttribute('aria-expanded') === 'false');
    assert.deepEqual(problems, []);
  });

  test('the popover hangs under the button, right-aligned with it, also after a resize', async () => {
    await fresh();
    // Read once the opening animation, which moves the popover, is over.
    const geometry = () => page.evaluate(async () => {
      const popover = document.getElementById('export-popover');
      await Promise.all(popover.getAnimations().map((animation) => animation.finished));
      const anchor = document.getElementById('export-button').getBoundingClientRect();
      const box = popover.getBoundingClientRect();
      return {
        top: Math.round(box.top - anchor.bottom),
        right: Math.round(box.right - anchor.right),
        left: Math.round(box.left),
        width: Math.round(box.width),
      };
    });
    await openExport();
    assert.deepEqual(await geometry(), { top: 7, right: 0, left: 768, width: 470 });
    // Narrow windows have a lower title bar and the button a little further out.
    const cases = [[700, { top: 7, right: 0, left: 190, width: 470 }], [400, { top: 7, right: 0, left: 12, width: 348 }]];
    for (const [width, expected] of cases) {
      await page.setViewportSize({ width, height: 700 });
      await page.waitForFunction((left) => Math.round(document.getElementById('export-popover').getBoundingClientRect().left) === left,
        expected.left);
      assert.deepEqual(await geometry(), expected, `${width} px`);
    }
    assert.equal(await isOpen(), true);
    await page.setViewportSize({ width: 1280, height: 800 });
  });

  test('Escape while generating cancels the job: no result, and the next opening starts afresh', async () => {
    await fresh();
    // The writer's script is held back, so the job is surely still running.
    const held = await holdWriter('export/pdf.js', 'VessaWritePDF');
    await openExport();
    await action();
    await held.requested;
    assert.equal((await shown()).status, '正在本地生成 PDF…');
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(), false);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'export-button');
    await releaseCancelled(held, 'export/pdf.js');

    await openExport();
    assert.deepEqual(await shown(), pdfChosen());
    assert.match((await generate()).status, /^已生成 · /);
    assert.equal(await page.evaluate(() => window.writerCalls), 1);
    assert.equal(downloads.length, 0);
    assert.deepEqual(problems, []);
  });

  test('a plugin change while generating cancels the runner\'s job: the status says so and the controls come back', async () => {
    await fresh();
    const held = await holdWriter('export/pdf.js', 'VessaWritePDF');
    await openExport();
    await action();
    await held.requested;
    // Any change of the plugin's settings counts, as a toggle in the plugin centre does.
    await page.evaluate(() => VessaPlugins.configure('pdf', { enabled: true }));
    await releaseCancelled(held, 'export/pdf.js');
    await page.waitForFunction(() => !document.querySelector('#export-body .export-actions button').disabled);
    assert.equal(await isOpen(), true);
    assert.deepEqual(await shown(), pdfChosen('导出已取消'));
    assert.match((await generate()).status, /^已生成 · /);
    assert.deepEqual(problems, []);
  });

  test('without the popover interface the same content opens in the dialog, whose closing cancels the job', async () => {
    // An engine without popovers: no methods, and the button's target is inert.
    await fresh(null, () => {
      delete HTMLElement.prototype.showPopover;
      delete HTMLElement.prototype.hidePopover;
      delete HTMLElement.prototype.togglePopover;
    });
    await page.evaluate(() => document.getElementById('export-button').removeAttribute('popovertarget'));
    const dialog = () => page.evaluate(() => {
      const panel = document.getElementById('panel');
      return panel.open && [panel.className, document.getElementById('dialog-title').textContent];
    });
    const held = await holdWriter('export/pdf.js', 'VessaWritePDF');
    await page.click('#export-button');
    assert.deepEqual(await dialog(), ['export-panel', '导出文档']);
    await page.waitForSelector('#dialog-body .export-stage');
    await page.click('#dialog-body .export-actions button');
    await held.requested;
    await page.click('#panel .dialog-header button');
    assert.equal(await dialog(), false);
    await releaseCancelled(held, 'export/pdf.js');

    await page.click('#export-button');
    assert.deepEqual(await dialog(), ['export-panel', '导出文档']);
    assert.deepEqual(await page.evaluate(() => {
      const action = document.querySelector('#dialog-body .export-actions button');
      return [action.textContent, action.disabled, document.querySelector('#dialog-body .export-status').textContent];
    }), ['生成 PDF', false, '']);
    await page.click('#dialog-body .export-option[data-format="docx"]');
    await page.click('#dialog-body .export-actions button');
    await page.waitForFunction(() => document.querySelector('#dialog-body .export-actions button').textContent === '下载 DOCX');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#dialog-body .export-actions button')]);
    assert.equal(download.suggestedFilename(), '雾散之前.docx');
    assert.equal(await page.evaluate(() => document.getElementById('export-popover').matches(':popover-open')), false);
    assert.equal(downloads.length, 1);
    assert.deepEqual(problems, []);
  });

  test('a script that fails to load is reported, and the next export loads it again', async () => {
    await fresh();
    let failures = 0;
    await page.route('**/export/content.js', async (route) => {
      if (failures > 0) return route.continue();
      failures += 1;
      return route.abort();
    });
    await openExport();
    await choose('docx');
    assert.equal((await generate()).status, unavailable);
    assert.equal(await page.evaluate(() => document.querySelectorAll('script[src="export/content.js"]').length), 0);
    assert.match((await generate()).status, /^已生成 · /);
    const saved = await save();
    assert.equal(saved.name, '雾散之前.docx');
    assert.equal(saved.bytes.subarray(0, 2).toString('latin1'), 'PK');
    // Loaded once for the page: another export reuses it.
    await choose('pdf');
    assert.match((await generate()).status, /^已生成 · /);
    assert.equal(await page.evaluate(() => document.querySelectorAll('script[src="export/content.js"]').length), 1);
    assert.deepEqual(problems, []);
  });

  test('the attachments the text refers to go into the file; a missing one ends the job with the store\'s message', async () => {
    const lost = [{ id: 'f'.repeat(32), name: '丢失.png', type: 'image/png', kind: 'image' }];
    const tab = (name, source) => ({ name, mode: 'write', line: 1, sample: false, nativeId: null, dirty: true, media: lost, source });
    const workspace = { active: 0, tabs: [tab('缺失.md', '![丢失.png](<./assets/丢失.png>)\n\n末行'), tab('未提及.md', '只有正文')] };
    await fresh(null, seedWorkspace, [JSON.stringify(workspace), null]);
    await page.waitForFunction(() => document.getElementById('filename').title === '缺失.md');
    await openExport();
    await choose('docx');
    const refused = await generate();
    assert.deepEqual([refused.status, refused.action], ['草稿附件已缺失', ['生成 DOCX', false]]);
    await page.keyboard.press('Escape');
    // An entry the text does not mention is not loaded.
    await page.click('#files .file[title="未提及.md"]');
    await openExport();
    await choose('docx');
    assert.match((await generate()).status, /^已生成 · /);
    await page.keyboard.press('Escape');

    await page.click('#new-button');
    await page.locator('#content .cm-content').waitFor();
    await page.click('#insert-button');
    const chooser = page.waitForEvent('filechooser');
    await page.click('#dialog-body .dialog-choice:has-text("图片")');
    await (await chooser).setFiles({ name: '海.png', mimeType: 'image/png', buffer: png });
    await page.waitForFunction(() => document.getElementById('toast').textContent === '附件已插入并保存到草稿');
    await openExport();
    await choose('docx');
    assert.match((await generate()).status, /^已生成 · /);
    const [download] = await Promise.all([page.waitForEvent('download'), action()]);
    const { stdout } = await run('unzip', ['-Z1', await download.path()]);
    assert.ok(stdout.split('\n').includes('word/media/image1.png'), stdout);
    assert.deepEqual(problems, []);
  });

  test('the runner checks the plugin, the writer\'s result and cancellation', async () => {
    // A writer that answers whatever the test puts in `window.writerAnswer`.
    await fresh();
    await page.route('**/export/docx.js', (route) => route.fulfill({
      contentType: 'text/javascript',
      body: 'window.VessaWriteDOCX = async (blocks, checkpoint) => window.writerAnswer(blocks, checkpoint);',
    }));
    const outcomes = await page.evaluate(async (docxType) => {
      const snapshot = { name: 'a.b.md', source: '# 标题', type: 'Markdown', media: new Map() };
      const outcome = (promise) => promise.then(
        (result) => ({ name: result.name, type: result.blob.type, size: result.blob.size }),
        (error) => ({ error: `${error.name}: ${error.message}` }));
      const answering = (answer) => {
        window.writerAnswer = answer;
        return outcome(VessaPlugins.runExport('docx', snapshot));
      };
      let seenBlocks;
      const found = {};
      found.fits = await answering((blocks) => {
        seenBlocks = blocks;
        return new Blob([new Uint8Array(33554432)], { type: docxType });
      });
      found.blocks = seenBlocks;
      found.empty = await answering(() => new Blob([], { type: docxType }));
      found.wrongType = await answering(() => new Blob(['x'], { type: 'application/pdf' }));
      found.tooLarge = await answering(() => new Blob([new Uint8Array(33554433)], { type: docxType }));
      found.notData = await answering(() => 'PK');
      found.formatter = await outcome(VessaPlugins.runExport('format-text', snapshot));
      found.unknown = await outcome(VessaPlugins.runExport('odt', snapshot));

      let called = false;
      window.writerAnswer = () => { called = true; };
      const cancelled = new AbortController();
      cancelled.abort();
      found.cancelledBefore = [await outcome(VessaPlugins.runExport('docx', snapshot, cancelled.signal)), called];
      const during = new AbortController();
      window.writerAnswer = (blocks, checkpoint) => {
        during.abort();
        checkpoint();
      };
      found.cancelledDuring = await outcome(VessaPlugins.runExport('docx', snapshot, during.signal));
      // A writer that does not look: the runner's own checkpoint after it does.
      const after = new AbortController();
      window.writerAnswer = () => {
        after.abort();
        return new Blob(['PK'], { type: docxType });
      };
      found.cancelledAfter = await outcome(VessaPlugins.runExport('docx', snapshot, after.signal));
      return found;
    }, docxType);
    const cancelled = { error: 'AbortError: 导出已取消' };
    const refused = { error: `Error: ${badResult}` };
    assert.deepEqual(outcomes, {
      fits: { name: 'a.b.docx', type: docxType, size: 33554432 },
      blocks: [{ kind: 'heading', level: 1, runs: [{ text: '标题' }] }],
      empty: refused,
      wrongType: refused,
      tooLarge: refused,
      notData: refused,
      formatter: { error: 'Error: 该导出插件已停用。' },
      unknown: { error: 'Error: 该导出插件已停用。' },
      cancelledBefore: [cancelled, false],
      cancelledDuring: cancelled,
      cancelledAfter: cancelled,
    });

    // The popover shows the runner's refusal and offers the action again.
    await page.evaluate(() => { window.writerAnswer = () => new Blob([]); });
    await openExport();
    await choose('docx');
    const shownRefusal = await generate();
    assert.deepEqual([shownRefusal.status, shownRefusal.action], [badResult, ['生成 DOCX', false]]);
    assert.deepEqual(problems, []);
  });
});
