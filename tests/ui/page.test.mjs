// The page as the host serves it: head, structure, script order and icons.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { icons } from '../../ui/app/icons.js';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startHost } from './support/host.mjs';

const policy = "default-src 'none'; script-src 'self' file:; style-src 'self' file: 'nonce-qx-palette'; "
  + "img-src blob: data:; media-src blob:; worker-src blob:; connect-src 'self' ipc: ipc://localhost; "
  + "base-uri 'none'; form-action 'none'";

const ids = [
  'workspace', 'sidebar-toggle', 'filename', 'document-switch', 'dirty', 'command-button', 'desktop-controls',
  'view-actions', 'modes', 'outline-toggle', 'insert-button', 'export-button', 'toolbar-menu', 'toolbar-menu-items',
  'layout-button', 'theme-button', 'theme-label', 'save-button', 'save-label', 'about-button', 'drawer-scrim',
  'library', 'quick-open', 'open-button', 'new-button', 'files', 'plugins-button', 'editorbar', 'tabs',
  'structured-tools', 'content', 'writer-metrics', 'metrics-brief', 'metrics-detail', 'inspector', 'inspector-title',
  'outline', 'attachments', 'details', 'compression-button', 'technical-status', 'status', 'file-input',
  'media-input', 'slash-menu', 'panel', 'dialog-title', 'dialog-body', 'export-popover', 'export-title',
  'export-close', 'export-body', 'toast',
];

// Each selector must match exactly one element: it pins nesting, element kinds and classes.
const structure = [
  'body > div#workspace.workspace',
  '#workspace > div.native-drag[data-drag-region]:first-child',
  '#workspace > button#sidebar-toggle',
  '#workspace > header.titlebar[data-drag-region] > div.path[data-drag-region] > span#filename[data-drag-region]',
  '.path > button#document-switch.mobile-filename',
  '.path > #dirty.dirty-dot',
  '.titlebar > .toolbar > button#command-button',
  '.toolbar > #desktop-controls > #view-actions.view-actions > #modes.segments',
  '#modes > button[type="button"][data-mode="write"]:nth-child(1)',
  '#modes > button[type="button"][data-mode="source"]:nth-child(2)',
  '#modes > button[type="button"][data-mode="split"]:nth-child(3)',
  '#view-actions > button#outline-toggle > span.action-label',
  '#view-actions > button#insert-button > span.action-label',
  '.toolbar > button#export-button.export-button',
  '.toolbar > details#toolbar-menu.toolbar-menu > summary',
  '#toolbar-menu > #toolbar-menu-items > button#layout-button:nth-child(1)',
  '#toolbar-menu-items > button#theme-button:nth-child(2) > #theme-label',
  '#toolbar-menu-items > button#save-button.menu-group-start:nth-child(3) > #save-label',
  '#toolbar-menu-items > button#about-button:nth-child(4)',
  '#workspace > button#drawer-scrim.drawer-scrim',
  '#workspace > aside#library.library > .library-top > button#quick-open.quick-open > kbd',
  '.library-top > .section-header #open-button',
  '.library-top > .section-header #new-button',
  '.library-top > #files.file-list',
  '#library > .library-bottom > button#plugins-button.library-action > .tail[data-icon="chevron"]',
  '#workspace > .body > main.editor > #editorbar.editorbar > #tabs.tabs',
  'main.editor > #structured-tools',
  'main.editor > #content.content',
  'main.editor > #writer-metrics.writer-metrics > #metrics-brief + #metrics-detail',
  '#workspace > .body > aside#inspector.inspector > .section-header > #inspector-title',
  '#inspector > nav#outline',
  '#inspector > #attachments.attachments',
  '#inspector > .inspector-end > #details.inspector-bottom',
  '.inspector-end > button#compression-button.library-action',
  '#workspace > footer#technical-status.statusbar > #status',
  'body > input#file-input[type="file"]',
  'body > input#media-input[type="file"]',
  'body > #slash-menu.slash-menu',
  'body > dialog#panel > header.dialog-header > #dialog-title',
  '.dialog-header > form[method="dialog"] > button[type="submit"]',
  '#panel > #dialog-body',
  'body > section#export-popover.export-popover > header > #export-title',
  '#export-popover header > button#export-close',
  '#export-popover > #export-body',
  'body > #toast.toast',
];

const attributes = [
  ['#sidebar-toggle', { 'aria-label': '文件侧栏', title: '文件侧栏', 'aria-controls': 'library', 'aria-expanded': 'true' }],
  ['#document-switch', { 'aria-label': '切换文档' }],
  ['#dirty', { 'aria-label': '未保存', hidden: '' }],
  ['#command-button', { 'aria-label': '命令面板', title: '命令面板 · ⌘K' }],
  ['#modes', { role: 'group', 'aria-label': '编辑视图' }],
  ['#outline-toggle', { 'aria-label': '大纲与文件信息', title: '大纲与文件信息', 'aria-controls': 'inspector', 'aria-expanded': 'false' }],
  ['#insert-button', { 'aria-label': '插入附件', title: '插入附件' }],
  ['#export-button', {
    'aria-label': '导出 PDF 或 DOCX', title: '导出 PDF 或 DOCX', 'aria-controls': 'export-popover',
    'aria-expanded': 'false', popovertarget: 'export-popover',
  }],
  ['#toolbar-menu > summary', { 'aria-label': '更多操作', title: '更多操作' }],
  ['#drawer-scrim', { 'aria-label': '收起侧栏', hidden: '' }],
  ['#library', { 'aria-label': '文件侧栏' }],
  ['#open-button', { 'aria-label': '打开本地文件', title: '打开本地文件' }],
  ['#new-button', { 'aria-label': '新建文档', title: '新建文档' }],
  ['main.editor', { 'aria-label': '编辑器' }],
  ['#tabs', { 'aria-label': '已打开的文档' }],
  ['#structured-tools', { hidden: '' }],
  ['#writer-metrics', { tabindex: '0', 'aria-label': '写作统计', 'aria-describedby': 'metrics-detail', hidden: '' }],
  ['#metrics-detail', { role: 'tooltip' }],
  ['#inspector', { 'aria-labelledby': 'inspector-title' }],
  ['#outline', { 'aria-label': '章节' }],
  ['#attachments', { hidden: '' }],
  ['#technical-status', { hidden: '' }],
  ['#status', { role: 'status' }],
  ['#file-input', {
    multiple: '', hidden: '', accept: '.md,.markdown,.txt,.json,.jsonl,.ndjson,.yaml,.yml,.csv,.tsv,text/plain,application/json',
  }],
  ['#media-input', {
    multiple: null, hidden: '',
    accept: 'image/png,image/jpeg,image/gif,image/webp,image/avif,audio/mpeg,audio/wav,audio/mp4,audio/ogg,audio/x-m4a,.m4a',
  }],
  ['#slash-menu', { role: 'listbox', 'aria-label': '插入命令', hidden: '' }],
  ['#panel', { 'aria-labelledby': 'dialog-title', open: null }],
  ['.dialog-header button', { 'aria-label': '关闭' }],
  ['#export-popover', { popover: 'auto', 'aria-labelledby': 'export-title' }],
  ['#export-close', { 'aria-label': '关闭导出' }],
  ['#toast', { role: 'status', hidden: '' }],
];

const texts = [
  ['#modes [data-mode="write"]', '写作'], ['#modes [data-mode="source"]', '源码'], ['#modes [data-mode="split"]', '分栏'],
  ['#outline-toggle', '大纲与文件信息'], ['#insert-button', '插入附件'], ['#layout-button', '工作台布局'],
  ['#theme-label', '深色外观'], ['#save-label', '下载源文件'], ['#about-button', '关于'], ['#quick-open', '快速打开Ctrl+K'],
  ['#library .section-header', '文稿'], ['#plugins-button', '插件中心'], ['#inspector-title', '文档大纲'],
  ['#compression-button', '压缩副本'], ['#export-title', '导出文档'],
];

// Icon names inside each control, in document order.
const placedIcons = [
  ['#sidebar-toggle', ['sidebar']], ['#command-button', ['search']], ['#outline-toggle', ['outline']],
  ['#insert-button', ['attach']], ['#export-button', ['export']], ['#toolbar-menu > summary', ['more']],
  ['#layout-button', ['layout']], ['#theme-button', ['moon']], ['#save-button', ['download']], ['#about-button', ['file']],
  ['#quick-open', ['search']], ['#open-button', ['folder']], ['#new-button', ['plus']],
  ['#plugins-button', ['plugin', 'chevron']], ['#compression-button', ['archive']], ['.dialog-header form', ['close']],
  ['#export-close', ['close']],
];

const iconNames = [
  'sidebar', 'outline', 'search', 'layout', 'moon', 'sun', 'folder', 'plus', 'file', 'markdown', 'highlight', 'table',
  'copy', 'format', 'code', 'plugin', 'chevron', 'layers', 'close', 'attach', 'download', 'export', 'more', 'archive',
  'image', 'audio',
];

// Records, as each global appears, whether the page was parsed and which globals
// existed already; the shell (no global) shows itself by painting the first icon.
function traceLoadOrder() {
  const names = ['VessaPluginCatalog', 'VessaPlugins', 'VessaWriting', 'VessaDesktop', 'VessaAssets'];
  const defined = [];
  const log = [];
  window.loadTrace = log;
  const record = (who) => {
    log.push({ who, parsed: document.getElementById('toast') !== null, before: [...defined] });
    defined.push(who);
  };
  for (const name of names) {
    Object.defineProperty(window, name, {
      configurable: true,
      set(value) {
        Object.defineProperty(window, name, { value, writable: true, configurable: true, enumerable: true });
        record(name);
      },
    });
  }
  new MutationObserver((changes, observer) => {
    if (changes.some((change) => [...change.addedNodes].some((node) => node.nodeName === 'svg'))) {
      record('app');
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

describe('served page', () => {
  let host;
  let browser;
  let page;
  let problems;

  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    ({ page, problems } = await openPage(browser.context, `${host.url}index.html`, { init: traceLoadOrder }));
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('loads without console errors or exceptions', () => {
    assert.deepEqual(problems, []);
  });

  test('head: language, charset, viewport, referrer, policy, title, style sheet', async () => {
    const head = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name="viewport"]')?.content,
      referrer: document.querySelector('meta[name="referrer"]')?.content,
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
      title: document.title,
      sheets: [...document.querySelectorAll('link[rel="stylesheet"]')].map((link) => link.getAttribute('href')),
      // The editor adds its own nonce'd sheets; the page's is the one linked.
      sheetLoaded: [...document.styleSheets].filter((sheet) => sheet.href?.endsWith('/style.css'))
        .map((sheet) => sheet.cssRules.length > 0).join() === 'true',
    }));
    assert.deepEqual(head, {
      lang: 'zh-CN',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1',
      referrer: 'no-referrer',
      policy,
      title: 'Vessa Markdown · 交互原型',
      sheets: ['style.css'],
      sheetLoaded: true,
    });
  });

  test('has every element id, once each, in document order', async () => {
    const found = await page.evaluate(() => [...document.querySelectorAll('[id]')].map((node) => node.id));
    assert.deepEqual(found, ids);
  });

  test('nests elements with their kinds and classes', async () => {
    const counts = await page.evaluate(
      (selectors) => selectors.map((selector) => [selector, document.querySelectorAll(selector).length]),
      structure,
    );
    assert.deepEqual(counts.filter(([, count]) => count !== 1), []);
  });

  test('carries the labels, tooltips, roles and initial states', async () => {
    // The shell updates states as it renders; the markup holds the initial ones.
    const actual = await page.evaluate(async (table) => {
      const markup = new DOMParser().parseFromString(await (await fetch('index.html')).text(), 'text/html');
      return table.map(([selector, expected]) => {
        const node = markup.querySelector(selector);
        return [selector, Object.fromEntries(Object.keys(expected).map((name) => [name, node.getAttribute(name)]))];
      });
    }, attributes);
    assert.deepEqual(actual, attributes);
  });

  test('shows the fixed texts', async () => {
    const actual = await page.evaluate(
      (table) => table.map(([selector]) => [selector, document.querySelector(selector).textContent.replace(/\s+/g, '')]),
      texts,
    );
    assert.deepEqual(actual, texts.map(([selector, text]) => [selector, text.replace(/\s+/g, '')]));
  });

  test('loads the six scripts deferred and in order', async () => {
    const scripts = await page.evaluate(() => [...document.scripts].map((script) => [script.getAttribute('src'), script.defer]));
    assert.deepEqual(scripts, [
      ['plugin-catalog.js', true], ['plugins.js', true], ['writing/bundle.js', true],
      ['desktop.js', true], ['media.js', true], ['app.js', true],
    ]);
  });

  test('runs each script after parsing, finding the globals of the scripts before it', async () => {
    const trace = await page.evaluate(() => window.loadTrace);
    // Without the host's bridge there is no VessaDesktop.
    const order = ['VessaPluginCatalog', 'VessaPlugins', 'VessaWriting', 'VessaAssets', 'app'];
    assert.deepEqual(trace, order.map((who, index) => ({ who, parsed: true, before: order.slice(0, index) })));
    const kinds = await page.evaluate(() => ({
      catalog: Array.isArray(window.VessaPluginCatalog),
      plugins: typeof window.VessaPlugins,
      mount: typeof window.VessaWriting.mount,
      desktop: typeof window.VessaDesktop,
      assets: typeof window.VessaAssets,
    }));
    assert.deepEqual(kinds, { catalog: true, plugins: 'object', mount: 'function', desktop: 'undefined', assets: 'object' });
  });

  test('export scripts load on their own and define their globals', async () => {
    const kinds = await page.evaluate(async () => {
      for (const src of ['export/content.js', 'export/pdf.js', 'export/docx.js']) {
        await new Promise((resolve, reject) => {
          const script = document.createElement('script');
          script.src = src;
          script.onload = resolve;
          script.onerror = () => reject(new Error(`${src} did not load`));
          document.head.append(script);
        });
      }
      return [typeof window.VessaExportContent, typeof window.VessaWritePDF, typeof window.VessaWriteDOCX];
    });
    assert.deepEqual(kinds, ['object', 'function', 'function']);
    assert.deepEqual(problems, []);
  });

  test('serves the license notice of the bundled editor libraries', async () => {
    const response = await fetch(`${host.url}writing/LICENSES.txt`);
    assert.equal(response.status, 200);
    const notice = await response.text();
    const headings = [...notice.matchAll(/^={72}\n(\S+) (\S+)\n={72}\n\n([^\n]+)/gm)];
    const versions = Object.fromEntries(headings.map(([, name, version]) => [name, version]));
    assert.deepEqual(
      Object.fromEntries(Object.entries(versions).filter(([name]) => /^@(codemirror|lezer)\//.test(name))),
      {
        '@codemirror/commands': '6.11.1', '@codemirror/language': '6.13.1', '@codemirror/search': '6.7.3',
        '@codemirror/state': '6.7.6', '@codemirror/view': '6.43.15', '@lezer/common': '1.5.5', '@lezer/highlight': '1.2.5',
        '@lezer/markdown': '1.8.1',
      },
    );
    // The search package's own dependency is bundled with it.
    assert.equal(versions.crelt, '1.0.7');
    for (const [, name, , firstLine] of headings) assert.match(firstLine, /license|copyright/i, name);
  });

  test('places the named icons in the controls', async () => {
    const actual = await page.evaluate((table) => table.map(([selector]) => [
      selector, [...document.querySelectorAll(`${selector} [data-icon]`)].map((node) => node.dataset.icon),
    ]), placedIcons);
    assert.deepEqual(actual, placedIcons);
  });

  test('paints every icon placeholder once as a hidden 24 × 24 stroke graphic', async () => {
    const painted = await page.evaluate(() => [...document.querySelectorAll('[data-icon]')].map((node) => {
      const svg = node.firstElementChild;
      const paths = svg ? [...svg.children].map((path) => path.getAttribute('d')) : [];
      return {
        name: node.dataset.icon,
        // Placed by the shell's render rather than by the markup.
        rendered: node.closest('#files, #tabs, #content') !== null,
        holder: node.getAttribute('aria-hidden'),
        children: node.childNodes.length,
        tag: svg?.tagName,
        viewBox: svg?.getAttribute('viewBox'),
        hidden: svg?.getAttribute('aria-hidden'),
        stroke: svg && [getComputedStyle(svg).fill, getComputedStyle(svg).strokeWidth, getComputedStyle(svg).strokeLinecap,
          getComputedStyle(svg).strokeLinejoin, getComputedStyle(svg).stroke === getComputedStyle(node).color],
        paths,
      };
    }));
    assert.equal(painted.filter((icon) => !icon.rendered).length, 18);
    for (const icon of painted) {
      assert.deepEqual(icon, {
        name: icon.name,
        rendered: icon.rendered,
        holder: 'true',
        children: 1,
        tag: 'svg',
        viewBox: '0 0 24 24',
        hidden: 'true',
        stroke: ['none', '1.55px', 'round', 'round', true],
        paths: [icons[icon.name]],
      }, icon.name);
    }
  });

  test('sizes icons at 17 px, 16 px in the file list, 15 px in library actions', async () => {
    const sizes = await page.evaluate(() => [...document.querySelectorAll('[data-icon]')].map((node) => {
      const box = node.getBoundingClientRect();
      return [node.closest('[id]').id, node.dataset.icon, box.width, box.height];
    }).filter(([, , width]) => width > 0));
    const expected = (id) => {
      if (id === 'files') return 16;
      return id === 'plugins-button' || id === 'compression-button' ? 15 : 17;
    };
    assert.ok(sizes.length >= 8);
    assert.deepEqual(sizes, sizes.map(([id, name]) => [id, name, expected(id), expected(id)]));
  });
});

describe('icon set', () => {
  let browser;
  let page;
  let problems;

  before(async () => {
    browser = await launchBrowser();
    ({ page, problems } = await openPage(browser.context, 'about:blank'));
  });

  after(async () => {
    await browser?.close();
  });

  test('names the 26 icons', () => {
    assert.deepEqual(Object.keys(icons).sort(), [...iconNames].sort());
  });

  // The engine reports a path-data error on the console and draws up to it;
  // a mistyped number also shows as an outline that leaves the view box.
  test('every icon parses and stays inside the view box', async () => {
    const shapes = await page.evaluate((set) => {
      const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      svg.setAttribute('viewBox', '0 0 24 24');
      document.body.append(svg);
      return Object.entries(set).map(([name, d]) => {
        const path = document.createElementNS('http://www.w3.org/2000/svg', 'path');
        path.setAttribute('d', d);
        svg.append(path);
        const box = path.getBBox();
        return { name, box: [box.x, box.y, box.x + box.width, box.y + box.height], length: path.getTotalLength() };
      });
    }, icons);
    assert.deepEqual(problems, []);
    for (const { name, box, length } of shapes) {
      assert.ok(box[0] >= 2.5 && box[1] >= 2.5 && box[2] <= 21.5 && box[3] <= 21.5, `${name} leaves the view box: ${box}`);
      assert.ok(Math.max(box[2] - box[0], box[3] - box[1]) >= 8, `${name} is too small: ${box}`);
      assert.ok(length > 10, `${name} is too short`);
    }
  });
});
