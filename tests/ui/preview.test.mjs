// The Markdown projection in the split preview: what each kind of line
// becomes, the read limits and their note, table grids written back to the
// source editor, and the start button of an empty record.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const served = useServedPage();
// Closed after each test, passed or not: a tab left open would keep the
// workspace from the next one.
const tabs = [];
afterEach(() => Promise.all(tabs.splice(0).map((page) => page.close())));

async function freshPage() {
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`);
  tabs.push(opened.page);
  await opened.page.waitForSelector('#content .cm-content');
  return opened;
}

// Imports a file and shows it in split view; the Markdown preview is filled
// in the same task as the switch.
async function showSplit(page, name, text) {
  await page.setInputFiles('#file-input', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForFunction((label) => document.getElementById('filename').textContent === label, name.replace(/\.md$/, ''));
  await page.click('#modes [data-mode="split"]');
  await page.waitForSelector('.paper-scroll .paper');
}

const sourceEditorText = (page) => page.evaluate(
  () => document.querySelector('#content .source-pane .cm-content').cmTile.root.view.state.doc.toString());

// The article as a compact tree: tag, id and classes, then the children in
// parentheses, text as JSON strings; icons are left out and a grid is shown as
// its rows of "alignment:text" cells.
function paperShape(page) {
  return page.$eval('.paper-scroll .paper', (shown) => {
    const paper = shown.cloneNode(true);
    paper.normalize();
    const shape = (node) => {
      if (node.nodeType === Node.TEXT_NODE) return JSON.stringify(node.textContent);
      if (node.matches('.md-grid')) {
        const rows = [...node.querySelectorAll('tr')].map((row) => [...row.querySelectorAll('[data-align]')]
          .map((cell) => `${cell.dataset.align}:${cell.textContent}`).join(' ')).filter(Boolean);
        return `grid(${rows.join(' / ')})`;
      }
      const name = node.tagName.toLowerCase() + (node.id ? `#${node.id}` : '')
        + [...node.classList].map((entry) => `.${entry}`).join('');
      const children = [...node.childNodes].filter((child) => !child.dataset?.icon).map(shape);
      return children.length ? `${name}(${children.join(' ')})` : name;
    };
    return [...paper.childNodes].map(shape);
  });
}

// Marks the preview's blocks, so that a test can tell the ones a refresh kept.
const markShown = (page) => page.$eval('.paper', (paper) => { for (const node of paper.children) node.kept = true; });

// The preview's shape once it is built afresh from the record.
async function rebuiltShape(page) {
  await page.click('#modes [data-mode="source"]');
  await page.click('#modes [data-mode="split"]');
  return paperShape(page);
}

describe('line rules of the projection', () => {
  const cases = [
    ['headings with ids, with and without a space before Han text; #tag stays text',
      '# 标题\n#标题二\n#tag\n###### six',
      ['h1#heading-0("标题")', 'h1#heading-1("标题二")', 'p("#tag")', 'h6#heading-3("six")']],
    ['bold and code runs; single asterisks, links and markup stay literal',
      '**粗体** 平文 `代码` *斜* [链](x) <b>b</b>',
      ['p(strong("粗体") " 平文 " code("代码") " *斜* [链](x) <b>b</b>")']],
    ['a note quote loses its marker; each quote line is its own quote',
      '> [!NOTE] 注意\n> 第二行',
      ['blockquote.note-block("注意")', 'blockquote("第二行")']],
    ['a highlight block with its tone, an empty line as an empty paragraph',
      '::: highlight mint\n**甲**\n\n:::\n后',
      ['aside.md-highlight.highlight-mint(span.highlight-mark div.highlight-content(p(strong("甲")) p))', 'p("后")']],
    ['an unclosed highlight block runs to the end',
      '::: highlight\n# 不是标题',
      ['aside.md-highlight.highlight-amber(span.highlight-mark div.highlight-content(p("# 不是标题")))']],
    ['a blank line between items ends the list; the other kind starts a new one',
      '- 一\n* 二\n\n+ 三\n1. 四\n  2. 五',
      ['ul(li("一") li("二"))', 'ul(li("三"))', 'ol(li("四") li("五"))']],
    ['a fence closes only on its own character at least as long as the opening',
      '````js\n```\n# no\n~~~~\n`````\n~~~\n````\n~~~\n后',
      ['pre(code("```\\n# no\\n~~~~\\n"))', 'pre(code("````\\n"))', 'p("后")']],
    ['a fence may be indented up to three spaces; a run with text after it does not close it',
      '  ```\n``` x\n# no\n   ```\n后',
      ['pre(code("``` x\\n# no\\n"))', 'p("后")']],
    ['an unterminated fence swallows the rest',
      '```\n# no\n- no',
      ['pre(code("# no\\n- no\\n"))']],
    ['rules, with "---" under a paragraph not a heading underline',
      '段落\n---\n  -----  ',
      ['p("段落")', 'hr', 'hr']],
    ['a table with its column alignments, escaped pipes shown as pipes',
      '| a | b | c |\n|:--|:-:|--:|\n| 1 | x \\| y |\n后',
      ['grid(left:a center:b right:c / left:1 center:x | y right:\u00a0)', 'p("后")']],
    ['a table with a row wider than its header is shown line by line',
      '| a |\n| - |\n| 1 | 2 |',
      ['p("| a |")', 'p("| - |")', 'p("| 1 | 2 |")']],
    ['a media line of an attachment that is not loaded is plain text',
      '![图](<./assets/a.png>)',
      ['p("![图](<./assets/a.png>)")']],
  ];

  test('each kind of line becomes its element', async () => {
    const { page, problems } = await freshPage();
    for (const [index, [label, text, expected]] of cases.entries()) {
      await showSplit(page, `case-${index}.md`, text);
      assert.deepEqual(await paperShape(page), expected, label);
    }
    assert.deepEqual(problems, []);
  });

  test('the headings of the projection feed the outline without their markers', async () => {
    const { page, problems } = await freshPage();
    await page.click('#outline-toggle');
    await showSplit(page, 'marked.md', '# **粗** 题\n```\n# no\n```\n## `码`');
    const entries = await page.$$eval('#outline .outline-item', (nodes) => nodes.map((node) => [node.textContent, node.dataset.line]));
    assert.deepEqual(entries, [['粗 题', '0'], ['码', '4']]);
    assert.deepEqual(problems, []);
  });

  test('an empty Markdown record offers "开始写作", which opens the source editor', async () => {
    const { page, problems } = await freshPage();
    await showSplit(page, 'empty.md', '\n\n');
    assert.deepEqual(await paperShape(page), ['button.status-action("开始写作")']);
    await page.click('.paper .status-action');
    assert.equal(await page.getAttribute('#modes', 'data-selection'), 'source');
    await page.waitForFunction(() => document.activeElement?.closest('.source-pane'));
    assert.deepEqual(problems, []);
  });
});

describe('refreshes', () => {
  test('a refresh after typing keeps the preview where it was scrolled', async () => {
    const { page, problems } = await freshPage();
    await showSplit(page, 'scrolled.md', Array.from({ length: 300 }, (_, index) => `第 ${index} 段`).join('\n'));
    await page.$eval('.paper-scroll', (pane) => { pane.scrollTop = 800; });
    await page.click('#content .source-pane .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('尾');
    await page.waitForFunction(() => document.querySelector('.paper').lastElementChild.textContent === '第 299 段尾');
    assert.equal(await page.$eval('.paper-scroll', (pane) => pane.scrollTop), 800);
    assert.deepEqual(problems, []);
  });

  test('a refresh builds only the changed block, and after each edit the preview is the one a fresh build shows', async () => {
    const { page, problems } = await freshPage();
    const text = '# 一\n段一\n- 项一\n- 项二\n| a | b |\n| - | - |\n| 1 | 2 |\n段二\n> 引用\n## 二\n段三';
    await showSplit(page, 'kept.md', text);
    // Changes are given in document order; resolves once the preview shows
    // `text` in the first `selector`.
    const edit = (changes, [selector, text]) => page.evaluate(({ changes, selector, text }) => {
      const editor = document.querySelector('#content .source-pane .cm-content').cmTile.root.view;
      const doc = editor.state.doc.toString();
      editor.dispatch({ changes: changes.map(({ before, insert, remove = 0 }) => {
        const from = doc.indexOf(before);
        return { from, to: from + remove, insert };
      }) });
      return new Promise((resolve) => {
        const check = () => (document.querySelector(`.paper ${selector}`)?.textContent.includes(text) ? resolve() : setTimeout(check, 10));
        check();
      });
    }, { changes, selector, text });
    await markShown(page);
    await edit([{ before: '\n> 引用', insert: '改' }], ['p:nth-of-type(2)', '段二改']);
    assert.deepEqual(await page.$eval('.paper', (paper) => [...paper.children].map((node) => `${node.tagName}:${node.kept === true}`)),
      ['H1:true', 'P:true', 'UL:true', 'DIV:true', 'P:false', 'BLOCKQUOTE:true', 'H2:true', 'P:true']);

    const steps = [
      // A fence opened above turns everything after it into code.
      [[{ before: '段二改', insert: '```\n' }], ['pre', '段三']],
      [[{ before: '- 项二', insert: '- 项三\n' }, { before: '```\n', insert: '', remove: 4 }], ['ul', '项三']],
      [[{ before: '# 一', insert: '前\n\n' }, { before: '| 1 |', insert: '| 3 | 4 |\n' }], ['p', '前']],
    ];
    for (const [changes, shown] of steps) {
      await edit(changes, shown);
      const patched = await paperShape(page);
      assert.deepEqual(patched, await rebuiltShape(page), `after ${JSON.stringify(changes)}`);
    }
    assert.deepEqual((await paperShape(page)).filter((block) => block.startsWith('h')), ['h1#heading-2("一")', 'h2#heading-13("二")']);
    assert.deepEqual(problems, []);
  });
});

describe('read limits', () => {
  // 639 lines of 99 characters and a last line of 100: 64,000 characters.
  const exact = `${'x'.repeat(99)}\n`.repeat(639) + 'y'.repeat(100);
  const note = '预览已达到原型上限，完整内容请在源码查看。';

  const tail = (page) => page.$eval('.paper-scroll .paper', (paper) => ({
    paragraphs: paper.querySelectorAll('p:not(.empty)').length,
    last: [...paper.querySelectorAll('p:not(.empty)')].at(-1).textContent.slice(0, 3),
    note: paper.querySelector('p.empty')?.textContent ?? null,
  }));

  test('64,000 characters show whole; one more drops the cut line and adds the note; 1,600 lines at most', async () => {
    const { page, problems } = await freshPage();
    assert.equal(exact.length, 64000);
    await showSplit(page, 'exact.md', exact);
    assert.deepEqual(await tail(page), { paragraphs: 640, last: 'yyy', note: null });
    await showSplit(page, 'over.md', `${exact}z`);
    const over = await tail(page);
    assert.deepEqual(over, { paragraphs: 639, last: 'xxx', note });
    await showSplit(page, 'lines.md', Array.from({ length: 2000 }, (_, index) => `l${index}`).join('\n'));
    assert.deepEqual(await page.$eval('.paper-scroll .paper', (paper) => ({
      paragraphs: paper.querySelectorAll('p:not(.empty)').length,
      last: paper.querySelector('p:nth-last-child(2)').textContent,
      note: paper.lastElementChild.textContent,
    })), { paragraphs: 1600, last: 'l1599', note });
    assert.deepEqual(problems, []);
  });

  test('an edit at the top of a text past the limit moves the cut but keeps every block between', async () => {
    const { page, problems } = await freshPage();
    const lines = Array.from({ length: 660 }, (_, index) => `${index}`.padEnd(99, 'x'));
    await showSplit(page, 'long.md', lines.join('\n'));
    await markShown(page);
    const before = await page.$eval('.paper', (paper) => paper.querySelectorAll('p:not(.empty)').length);
    await page.evaluate((insert) => {
      const editor = document.querySelector('#content .source-pane .cm-content').cmTile.root.view;
      editor.dispatch({ changes: { from: editor.state.doc.line(2).from, insert } });
    }, `${'新'.repeat(150)}`);
    await page.waitForFunction(() => document.querySelector('.paper p:nth-child(2)')?.textContent.startsWith('新'));
    const shown = await page.$eval('.paper', (paper) => ({
      paragraphs: paper.querySelectorAll('p:not(.empty)').length,
      built: [...paper.children].flatMap((node, index) => (node.kept ? [] : [index])),
    }));
    // The cut drops the last two lines; only the edited paragraph is new.
    assert.equal(shown.paragraphs, before - 2);
    assert.deepEqual(shown.built, [1]);
    const patched = await paperShape(page);
    assert.deepEqual(patched, await rebuiltShape(page));
    assert.deepEqual(problems, []);
  });
});

describe('tables edited in the preview', () => {
  const table = '前言\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n后记';

  async function editCell(page, label, value) {
    await page.dblclick(`.paper .md-grid button[aria-label="${label}"]`);
    await page.fill('.paper .md-grid input', value);
    await page.press('.paper .md-grid input', 'Enter');
  }

  test('a cell edit is written over the table in one undo step', async () => {
    const { page, problems } = await freshPage();
    await showSplit(page, 'table.md', table);
    await editCell(page, '第 2 行，第 1 列 1', 'x|y');
    assert.equal(await sourceEditorText(page), '前言\n\n| a | b |\n| - | - |\n| x\\|y | 2 |\n\n后记');
    await page.waitForFunction(() => [...document.querySelectorAll('.paper .md-grid td button')]
      .some((cell) => cell.getAttribute('aria-label') === '第 2 行，第 1 列 x\\|y'));
    await page.click('#content .source-pane .cm-content');
    await page.keyboard.press('Control+z');
    assert.equal(await sourceEditorText(page), table);
    assert.deepEqual(problems, []);
  });

  test('after lines are added above, the refreshed preview has the new heading ids and its grid writes to the new place', async () => {
    const { page, problems } = await freshPage();
    await showSplit(page, 'shifted.md', `# 题\n${table}`);
    await page.click('#content .source-pane .cm-content');
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('加\n\n');
    await page.waitForSelector('.paper h1#heading-2');
    assert.deepEqual((await paperShape(page)).slice(0, 3), ['p("加")', 'h1#heading-2("题")', 'p("前言")']);
    await editCell(page, '第 2 行，第 2 列 2', '新');
    assert.equal(await sourceEditorText(page), `加\n\n# 题\n${table.replace('| 1 | 2 |', '| 1 | 新 |')}`);
    assert.deepEqual(problems, []);
  });

  test('a change against a table whose text moved since the preview was built is dropped', async () => {
    const { page, problems } = await freshPage();
    await showSplit(page, 'moved.md', table);
    // One task: the edit lands and the old grid reports its change before
    // the preview can be rebuilt.
    const text = await page.evaluate(() => {
      const editor = document.querySelector('#content .source-pane .cm-content').cmTile.root.view;
      editor.dispatch({ changes: { from: 0, insert: '新' } });
      const cell = document.querySelector('.paper .md-grid button[aria-label="第 2 行，第 1 列 1"]');
      cell.click();
      cell.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
      const input = document.querySelector('.paper .md-grid input');
      input.value = 'changed';
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      return editor.state.doc.toString();
    });
    assert.equal(text, `新${table}`);
    assert.deepEqual(problems, []);
  });
});
