// The plugin manager in browser mode: slots, saved preferences, format
// resolution and the plain-text answer, in the served page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startHost } from './support/host.mjs';

const preferencesKey = 'vessa-markdown-plugins';
const cachePrefix = 'vessa-markdown-formatter-sha';

describe('plugin manager in browser mode', () => {
  let host;
  let browser;
  let cacheKey;

  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    const { page } = await openPage(browser.context, `${host.url}index.html`);
    cacheKey = cachePrefix + (await page.evaluate(() => window.VessaPluginCatalog.find((entry) => entry.remote).sha256));
    await page.close();
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  // A fresh page whose storage holds exactly `storage` when its scripts run
  // ("@cache" names the formatter's browser cache key), and which counts the
  // workers it starts.
  async function pageWith(storage = {}, extraInit = '') {
    const entries = Object.fromEntries(Object.entries(storage).map(([key, value]) => [key === '@cache' ? cacheKey : key, value]));
    const init = `localStorage.clear();
      for (const [key, value] of Object.entries(${JSON.stringify(entries)})) localStorage.setItem(key, value);
      window.workersStarted = 0;
      window.Worker = class extends window.Worker {
        constructor(...args) { super(...args); window.workersStarted += 1; }
      };
      ${extraInit}`;
    const { page } = await openPage(browser.context, `${host.url}index.html`, { init });
    return page;
  }

  // [id, label, installed, enabled] of list(kind, includeUninstalled).
  const listed = (page, kind, includeUninstalled) => page.evaluate(
    ([kind, all]) => window.VessaPlugins.list(kind ?? undefined, all)
      .map(({ id, label, installed, enabled }) => [id, label, installed, enabled]),
    [kind ?? null, includeUninstalled ?? false]);

  test('has no desktop bridge', async () => {
    const page = await pageWith();
    assert.deepEqual(await page.evaluate(() => [typeof window.VessaDesktop, 'VessaDesktop' in window]), ['undefined', false]);
    await page.close();
  });

  describe('format resolution', () => {
    // name, supported, then the format: without the formatter, installed and
    // enabled, installed but disabled.
    const cases = [
      ['Notes.MD', false, 'Markdown', 'Markdown', 'Markdown'],
      ['draft.Markdown', false, 'Markdown', 'Markdown', 'Markdown'],
      ['data.json.md', false, 'Markdown', 'Markdown', 'Markdown'],
      ['data.json', true, '纯文本', 'JSON', '纯文本'],
      ['a.yml', true, '纯文本', 'YAML', '纯文本'],
      ['a.yaml', true, '纯文本', 'YAML', '纯文本'],
      ['a.ndjson', true, '纯文本', 'JSONL', '纯文本'],
      ['a.jsonl', true, '纯文本', 'JSONL', '纯文本'],
      ['A.CSV', true, '纯文本', 'CSV', '纯文本'],
      ['table.tsv', true, '纯文本', 'TSV', '纯文本'],
      ['notes.md.json', true, '纯文本', 'JSON', '纯文本'],
      ['.json', true, '纯文本', 'JSON', '纯文本'],
      ['json', false, '纯文本', '纯文本', '纯文本'],
      ['notes.txt', false, '纯文本', '纯文本', '纯文本'],
      ['readme.md.bak', false, '纯文本', '纯文本', '纯文本'],
      ['data.', false, '纯文本', '纯文本', '纯文本'],
    ];
    const settings = [
      ['not installed', {}, 2],
      ['installed and enabled', { '@cache': 'package text' }, 3],
      ['installed but disabled', { '@cache': 'package text', [preferencesKey]: '{"format-text":{"enabled":false}}' }, 4],
    ];
    for (const [setting, storage, column] of settings) {
      test(`with the formatter ${setting}`, async () => {
        const page = await pageWith(storage);
        const actual = await page.evaluate(async (names) => {
          await window.VessaPlugins.initialize();
          return Object.fromEntries(names.map((name) =>
            [name, [window.VessaPlugins.supported(name), window.VessaPlugins.resolveFormat(name)]]));
        }, cases.map(([name]) => name));
        assert.deepEqual(actual, Object.fromEntries(cases.map((row) => [row[0], [row[1], row[column]]])));
        await page.close();
      });
    }
  });

  describe('plain-text answer', () => {
    const source = '第一行 {"a": 1}\n'.repeat(2000);

    test('is given at once for plain formats, without a worker', async () => {
      const page = await pageWith();
      const answers = await page.evaluate(async (text) => {
        const plugins = window.VessaPlugins;
        const cut = await plugins.projectText('data.json', text, 24000);
        const whole = await plugins.projectText('data.json', text, 0);
        const short = await plugins.projectText('notes.txt', 'abc', 24000);
        return {
          cut: [cut.text === text.slice(0, 24000), cut.text.length, cut.tokens],
          whole: [whole.text === text, whole.tokens],
          short,
          formatted: (await plugins.formatText('data.json', text)) === text,
          formattedEmpty: await plugins.formatText('notes.txt', ''),
          workers: window.workersStarted,
        };
      }, source);
      assert.ok(source.length > 24000);
      assert.deepEqual(answers, {
        cut: [true, 24000, []],
        whole: [true, []],
        short: { text: 'abc', tokens: [] },
        formatted: true,
        formattedEmpty: '',
        workers: 0,
      });
      await page.close();
    });

    test('is not given for structured formats once the formatter is installed', async () => {
      const page = await pageWith({ '@cache': 'package text' });
      const answers = await page.evaluate(async (text) => {
        const plugins = window.VessaPlugins;
        await plugins.initialize();
        const outcome = (promise) => promise.then(
          (value) => ({ answered: typeof value === 'string' ? value : value.text }),
          (error) => ({ failed: error instanceof Error }));
        return {
          plain: await outcome(plugins.projectText('notes.txt', text, 3)),
          project: await outcome(plugins.projectText('data.json', text, 24000)),
          format: await outcome(plugins.formatText('data.json', text)),
        };
      }, '{"a":1}');
      assert.deepEqual(answers, {
        plain: { answered: '{"a' },
        project: { failed: true },
        format: { failed: true },
      });
      await page.close();
    });
  });

  describe('lists', () => {
    test('name the exporters by their short labels only among exporters', async () => {
      const page = await pageWith();
      assert.deepEqual(await listed(page, 'export'), [['pdf', 'PDF', true, true], ['docx', 'DOCX', true, true]]);
      assert.deepEqual(await listed(page), [['pdf', 'PDF 导出', true, true], ['docx', 'Word 导出', true, true]]);
      assert.deepEqual(await listed(page, undefined, true), [
        ['format-text', '格式化文本', false, true], ['pdf', 'PDF 导出', true, true], ['docx', 'Word 导出', true, true],
      ]);
      assert.deepEqual(await listed(page, 'format'), []);
      assert.deepEqual(await listed(page, 'format', true), [['format-text', '格式化文本', false, true]]);
      await page.close();
    });

    test('give the catalog entry with the export extras, as a copy', async () => {
      const page = await pageWith();
      const { pdf, docx, formatter, again } = await page.evaluate(() => {
        const [pdf, docx] = window.VessaPlugins.list('export');
        pdf.enabled = false;
        pdf.label = 'changed';
        const [formatter] = window.VessaPlugins.list('format', true);
        return { pdf, docx, formatter, again: window.VessaPlugins.list('export')[0] };
      });
      assert.deepEqual(
        [pdf.shortLabel, pdf.path, pdf.writer, pdf.mime, pdf.detail, pdf.formats],
        ['PDF', 'export/pdf.js', 'VessaWritePDF', 'application/pdf', '把 Markdown 排成固定版式的 A4 文档，适合打印和传阅。', ['PDF', 'A4']]);
      assert.deepEqual(
        [docx.shortLabel, docx.path, docx.writer, docx.mime],
        ['DOCX', 'export/docx.js', 'VessaWriteDOCX', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document']);
      assert.deepEqual([formatter.version, formatter.file, formatter.remote, formatter.shortLabel],
        ['1.0.0', 'format-text-1.0.0.js', true, undefined]);
      assert.deepEqual([again.label, again.enabled], ['PDF', true]);
      await page.close();
    });
  });

  describe('saved preferences', () => {
    test('are read when the page loads, except the formatter\'s installed state', async () => {
      const saved = { pdf: { installed: false, enabled: true }, docx: { enabled: false }, 'format-text': { installed: true, enabled: false } };
      // The slots as they are the moment the manager is defined, before the shell can initialize it.
      const atLoad = `Object.defineProperty(window, 'VessaPlugins', { configurable: true, set(plugins) {
        Object.defineProperty(window, 'VessaPlugins', { value: plugins, configurable: true, enumerable: true });
        window.slotsAtLoad = plugins.list(undefined, true).map(({ id, installed, enabled }) => [id, installed, enabled]);
      } });`;
      const page = await pageWith({ [preferencesKey]: JSON.stringify(saved) }, atLoad);
      assert.deepEqual(await page.evaluate(() => window.slotsAtLoad),
        [['format-text', false, false], ['pdf', false, true], ['docx', true, false]]);
      assert.deepEqual(await listed(page, 'export'), [['docx', 'DOCX', true, false]]);
      assert.deepEqual(await listed(page, undefined, true), [
        ['format-text', '格式化文本', false, false], ['pdf', 'PDF 导出', false, true], ['docx', 'Word 导出', true, false],
      ]);
      // Later changes of the stored value are not read.
      await page.evaluate((key) => localStorage.setItem(key, '{"docx":{"installed":false}}'), preferencesKey);
      assert.deepEqual(await listed(page, 'export'), [['docx', 'DOCX', true, false]]);
      await page.close();
    });

    for (const stored of ['{"pdf":', 'null', '[false]', '"pdf"']) {
      test(`stored as ${stored}, give the defaults`, async () => {
        const page = await pageWith({ [preferencesKey]: stored });
        assert.deepEqual(await listed(page, undefined, true), [
          ['format-text', '格式化文本', false, true], ['pdf', 'PDF 导出', true, true], ['docx', 'Word 导出', true, true],
        ]);
        await page.close();
      });
    }

    test('give the defaults when storage refuses to be read', async () => {
      const refuse = `Storage.prototype.getItem = () => { throw new DOMException('refused', 'SecurityError'); };`;
      const page = await pageWith({ '@cache': 'package text' }, refuse);
      assert.equal(await page.evaluate(() => window.VessaPlugins.initialize()), undefined);
      assert.deepEqual(await listed(page, undefined, true), [
        ['format-text', '格式化文本', false, true], ['pdf', 'PDF 导出', true, true], ['docx', 'Word 导出', true, true],
      ]);
      await page.close();
    });
  });

  describe('initialize', () => {
    test('installs the formatter exactly while its browser cache key holds something', async () => {
      const page = await pageWith();
      const states = await page.evaluate(async (key) => {
        const plugins = window.VessaPlugins;
        const state = async () => {
          await plugins.initialize();
          return [plugins.list('format', true)[0].installed, plugins.resolveFormat('data.json')];
        };
        const absent = await state();
        localStorage.setItem(key, '');
        const empty = await state();
        const saved = JSON.parse(localStorage.getItem('vessa-markdown-plugins'));
        localStorage.removeItem(key);
        const removed = await state();
        // Another catalog version's package does not count.
        localStorage.setItem(key.replace(/[0-9a-f]{64}$/, '0'.repeat(64)), 'old package');
        const otherVersion = await state();
        return { absent, empty, saved, removed, otherVersion };
      }, cacheKey);
      assert.deepEqual(states, {
        absent: [false, '纯文本'],
        empty: [true, 'JSON'],
        saved: { 'format-text': { installed: true, enabled: true } },
        removed: [false, '纯文本'],
        otherVersion: [false, '纯文本'],
      });
      await page.close();
    });
  });
});
