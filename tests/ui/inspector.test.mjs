// The inspector in the served page: the outline read from the text, choosing
// an entry in the writing editor and in split view, the statistics and the
// file line, the metrics widget, the attachments list, and a closed inspector.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { afterEach, describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const served = useServedPage();
// Closed after each test, passed or not: a tab left open would keep the
// workspace from the next one.
const tabs = [];
afterEach(() => Promise.all(tabs.splice(0).map((page) => page.close())));

const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

// A page on its first render, with the inspector open unless told otherwise.
async function freshPage({ inspector = true } = {}) {
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`);
  tabs.push(opened.page);
  await opened.page.waitForSelector('#content .cm-content');
  if (inspector) await opened.page.click('#outline-toggle');
  return opened;
}

async function importFile(page, name, text) {
  await page.setInputFiles('#file-input', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForFunction((label) => document.getElementById('filename').textContent === label, name.replace(/\.md$/, ''));
}

const outlineEntries = (page) => page.$$eval('#outline .outline-item', (nodes) => nodes.map((node) => [
  node.textContent, node.className, node.dataset.line, node.getAttribute('aria-current'),
]));

function inspector(page) {
  return page.evaluate(() => ({
    title: document.getElementById('inspector-title').textContent,
    outlineHidden: document.getElementById('outline').hidden,
    rows: [...document.querySelectorAll('#details .detail-row')].map((row) => [...row.children].map((cell) => cell.textContent)),
    file: document.querySelector('#details .file-attributes')?.textContent ?? null,
  }));
}

const metrics = (page) => page.evaluate(() => [
  document.getElementById('metrics-brief').textContent, document.getElementById('metrics-detail').textContent,
]);

const outlined = `# 一
## 二
\`\`\`
# no
\`\`\`
### 三
#### 四
##### 五
###### 六
\`\`\`\`
\`\`\`
# 也不是
\`\`\`\`
::: highlight sky
# 块内
:::
## **粗** \`码\`
`;

describe('outline', () => {
  test('lists headings outside fences and highlight blocks, levels 3 to 6 at one indentation', async () => {
    const { page, problems } = await freshPage();
    await importFile(page, 'outlined.md', outlined);
    assert.deepEqual(await outlineEntries(page), [
      ['一', 'outline-item level-1 current', '0', 'location'],
      ['二', 'outline-item level-2', '1', null],
      ['三', 'outline-item level-3', '5', null],
      ['四', 'outline-item level-3', '6', null],
      ['五', 'outline-item level-3', '7', null],
      ['六', 'outline-item level-3', '8', null],
      ['**粗** `码`', 'outline-item level-2', '16', null],
    ]);
    assert.equal((await inspector(page)).title, '文档大纲');
    const indents = await page.$$eval('#outline .outline-item', (nodes) => nodes.map((node) => getComputedStyle(node).paddingInlineStart));
    assert.equal(new Set(indents.slice(2, 6)).size, 1, `levels 3 to 6 at ${indents}`);
    assert.ok(parseFloat(indents[0]) < parseFloat(indents[1]) && parseFloat(indents[1]) < parseFloat(indents[2]), `${indents}`);
    assert.deepEqual(problems, []);
  });

  test('choosing an entry marks its line in the writing editor until the next edit', async () => {
    const { page, problems } = await freshPage();
    await importFile(page, 'outlined.md', outlined);
    await page.click('#outline .outline-item:has-text("四")');
    await page.waitForSelector('#content .cm-line.outline-target');
    assert.match(await page.textContent('#content .cm-line.outline-target'), /四$/);
    assert.deepEqual((await outlineEntries(page)).filter((entry) => entry[3]).map((entry) => entry[0]), ['四']);
    // The caret was left at the end of the revealed line.
    await page.focus('#content .cm-content');
    await page.keyboard.type('x');
    await page.waitForFunction(() => document.querySelector('#outline .outline-item[data-line="6"]').textContent === '四x');
    assert.deepEqual((await outlineEntries(page)).filter((entry) => entry[3]).map((entry) => entry[0]), ['一']);
    assert.equal(await page.locator('#content .cm-line.outline-target').count(), 0);
    assert.deepEqual(problems, []);
  });

  test('in split view an entry marks the heading in both panes and scrolls the preview to it', async () => {
    const { page, problems } = await freshPage();
    const filler = Array.from({ length: 120 }, (_, index) => `第 ${index} 段`).join('\n');
    await importFile(page, 'far.md', `# 开头\n${filler}\n## 远处\n${filler}`);
    await page.click('#modes [data-mode="split"]');
    await page.click('#outline .outline-item:has-text("远处")');
    await page.waitForSelector('.paper h2#heading-121.outline-target');
    await page.waitForFunction(() => {
      const pane = document.querySelector('.paper-scroll');
      const heading = document.getElementById('heading-121');
      return pane.scrollTop > 0 && Math.abs(heading.getBoundingClientRect().top - pane.getBoundingClientRect().top) < 1;
    });
    assert.equal(await page.textContent('#content .source-pane .cm-line.outline-target'), '## 远处');
    // Choosing another entry moves the mark.
    await page.click('#outline .outline-item:has-text("开头")');
    await page.waitForSelector('.paper h1#heading-0.outline-target');
    assert.equal(await page.locator('.paper .outline-target').count(), 1);
    assert.deepEqual(problems, []);
  });
});

describe('details and metrics', () => {
  test('an empty draft: no outline, zero statistics and the file line', async () => {
    const { page, problems } = await freshPage();
    await page.click('#new-button');
    await page.waitForFunction(() => document.getElementById('filename').textContent.startsWith('未命名'));
    assert.deepEqual(await inspector(page), {
      title: '文件信息',
      outlineHidden: true,
      rows: [['字数', '0'], ['段落', '0'], ['预计阅读', '0 分钟']],
      file: '编码 UTF-8 · 换行 LF · 大小 0 B',
    });
    assert.deepEqual(await metrics(page), ['0 字 · 0 分钟', '0 段 · 预计阅读 0 分钟']);
    assert.equal(await page.isVisible('#writer-metrics'), true);
    assert.deepEqual(problems, []);
  });

  test('the file line names the BOM, the line endings and the size on disk', async () => {
    const { page, problems } = await freshPage();
    const cases = [
      ['bom-crlf.md', '\uFEFF# 标题\r\n\r\n正文\r\n', '编码 UTF-8 BOM · 换行 CRLF · 大小 23 B'],
      ['mixed.md', '# a\r\nb\nc\r\n', '编码 UTF-8 · 换行 混合 · 大小 10 B'],
      ['kib.txt', 'a'.repeat(2048), '编码 UTF-8 · 换行 LF · 大小 2.0 KiB'],
    ];
    for (const [name, text, expected] of cases) {
      await importFile(page, name, text);
      assert.equal((await inspector(page)).file, expected, name);
    }
    assert.deepEqual(problems, []);
  });

  test('a large record shows the file line without statistics', async () => {
    const { page, problems } = await freshPage();
    await importFile(page, 'large.md', `# 大\n${'字'.repeat(400000)}`);
    await page.waitForSelector('#source');
    const shown = await inspector(page);
    assert.deepEqual([shown.rows, shown.title], [[], '文档大纲']);
    assert.match(shown.file, /^编码 UTF-8 · 换行 LF · 大小 1\.\d\d MiB$/);
    assert.equal(await page.isHidden('#writer-metrics'), true);
    assert.deepEqual(problems, []);
  });

  test('the metrics widget follows typing with the inspector closed, which stays unbuilt', async () => {
    const { page, problems } = await freshPage({ inspector: false });
    await page.click('#new-button');
    await page.waitForFunction(() => document.getElementById('filename').textContent.startsWith('未命名'));
    await page.keyboard.type('# 标题\n\n你好 world');
    await page.waitForFunction(() => document.getElementById('metrics-brief').textContent === '5 字 · 1 分钟');
    assert.deepEqual(await metrics(page), ['5 字 · 1 分钟', '1 段 · 预计阅读 1 分钟']);
    assert.equal(await page.locator('#outline > *, #details > *').count(), 0);
    await page.click('#outline-toggle');
    assert.deepEqual((await outlineEntries(page)).map((entry) => entry[0]), ['标题']);
    assert.deepEqual(problems, []);
  });
});

describe('attachments', () => {
  test('an inserted picture is listed and downloads under its name', async () => {
    const { page, problems } = await freshPage();
    await page.click('#new-button');
    await page.waitForFunction(() => document.getElementById('filename').textContent.startsWith('未命名'));
    await page.click('#insert-button');
    const chooser = page.waitForEvent('filechooser');
    await page.click('#dialog-body .dialog-choice:has-text("图片")');
    await (await chooser).setFiles({ name: 'dot.png', mimeType: 'image/png', buffer: png });
    await page.waitForSelector('#attachments .attachment-link');
    assert.deepEqual(await page.$$eval('#attachments > *', (nodes) => nodes.map((node) => [node.className, node.textContent])), [
      ['empty', '附件'], ['attachment-link', 'dot.png'],
    ]);
    assert.equal(await page.isVisible('#attachments'), true);
    const downloaded = page.waitForEvent('download');
    await page.click('#attachments .attachment-link');
    const file = await downloaded;
    assert.equal(file.suggestedFilename(), 'dot.png');
    assert.deepEqual(await readFile(await file.path()), png);
    assert.deepEqual(problems, []);
  });
});
