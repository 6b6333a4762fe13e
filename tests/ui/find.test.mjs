// Find and replace in the served page, driven with real keys and clicks in the
// writing editor and in source editors.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const served = useServedPage();

// The editor kinds: a file name and the mode it is shown in (null: as opened).
const kinds = [
  ['notes.md', null, 'writing editor'],
  ['data.json', null, 'structured source editor'],
  ['notes.txt', 'source', 'plain source editor'],
];

// The one open tab of the browser: a tab that a failed test left open would
// keep the workspace from this one.
async function freshPage() {
  for (const left of served.browser.context.pages()) {
    if (left.url() !== 'about:blank') await left.close();
  }
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`);
  await opened.page.waitForSelector('#content .cm-content');
  return opened;
}

// Opens `text` as the file `name`, in `mode` if given, with the focused
// cursor at the start.
async function openText(page, name, text, mode) {
  await page.setInputFiles('#file-input', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
  // The title leaves out the ".md" of Markdown names.
  await page.waitForFunction((label) => document.getElementById('filename').textContent === label, name.replace(/\.md$/, ''));
  if (mode) await page.click(`#modes [data-mode="${mode}"]`);
  await page.evaluate(() => {
    const editor = document.querySelector('#content .cm-content').cmTile.root.view;
    editor.dispatch({ selection: { anchor: 0 } });
    editor.focus();
  });
}

// The editor's text with "[" and "]" around the selection, or "|" at the cursor.
function marked(page) {
  return page.evaluate(() => {
    const { state } = document.querySelector('#content .cm-content').cmTile.root.view;
    const { from, to } = state.selection.main;
    const text = state.doc.toString();
    if (from === to) return `${text.slice(0, from)}|${text.slice(to)}`;
    return `${text.slice(0, from)}[${text.slice(from, to)}]${text.slice(to)}`;
  });
}

// What the panel shows: null while closed.
function panel(page) {
  return page.evaluate(() => {
    const node = document.querySelector('#content .find-panel');
    if (!node) return null;
    const focused = document.activeElement;
    return {
      focus: node.contains(focused) ? focused.getAttribute('name') : focused.matches('.cm-content') ? 'editor' : focused.localName,
      replace: !node.querySelector('.find-replace-row').hidden,
      status: node.querySelector('.find-status').textContent,
    };
  });
}

const editorFocused = (page) => page.evaluate(() => document.activeElement.matches('#content .cm-content'));

async function setOptions(page, options) {
  for (const name of ['case', 'word', 're']) {
    await page.setChecked(`.find-panel input[name="${name}"]`, options.includes(name));
  }
}

describe('find in each editor kind', () => {
  const text = 'alpha beta\nBeta gamma\nbeta delta';

  for (const [name, mode, kind] of kinds) {
    test(`${kind}: Ctrl+F, typing, Enter and Shift+Enter, F3, Escape`, async () => {
      const { page, problems } = await freshPage();
      await openText(page, name, text, mode);
      await page.keyboard.press('Control+f');
      assert.deepEqual(await panel(page), { focus: 'search', replace: false, status: '' });

      await page.keyboard.type('beta');
      assert.equal(await marked(page), 'alpha [beta]\nBeta gamma\nbeta delta');
      assert.equal((await panel(page)).status, '第 1 / 3 个');
      await page.keyboard.press('Enter');
      assert.equal(await marked(page), 'alpha beta\n[Beta] gamma\nbeta delta');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      assert.equal(await marked(page), 'alpha [beta]\nBeta gamma\nbeta delta', 'Enter wraps to the first match');
      await page.keyboard.press('Shift+Enter');
      assert.equal(await marked(page), 'alpha beta\nBeta gamma\n[beta] delta', 'Shift+Enter wraps to the last');
      await page.keyboard.press('F3');
      assert.equal(await marked(page), 'alpha [beta]\nBeta gamma\nbeta delta');
      assert.equal((await panel(page)).focus, 'search', 'moving keeps the focus in the field');

      await page.keyboard.press('Escape');
      assert.equal(await panel(page), null);
      assert.equal(await editorFocused(page), true);
      assert.equal(await marked(page), 'alpha [beta]\nBeta gamma\nbeta delta');
      // The focus is really back: typing replaces the selected match.
      await page.keyboard.type('B');
      assert.equal(await marked(page), 'alpha B|\nBeta gamma\nbeta delta');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('typing narrows the match in place and a query without a match says so', async () => {
    const { page } = await freshPage();
    await openText(page, 'notes.md', 'ab abc abcd', null);
    await page.keyboard.press('Control+f');
    const steps = [
      ['a', '[a]b abc abcd', '第 1 / 3 个'],
      ['b', '[ab] abc abcd', '第 1 / 3 个'],
      ['c', 'ab [abc] abcd', '第 1 / 2 个'],
      ['d', 'ab abc [abcd]', '第 1 / 1 个'],
      ['x', 'ab abc [abcd]', '无结果'],
    ];
    for (const [key, expected, status] of steps) {
      await page.keyboard.type(key);
      assert.equal(await marked(page), expected, `after ${key}`);
      assert.equal((await panel(page)).status, status, `after ${key}`);
    }
    await page.close();
  });
});

describe('the match count', () => {
  test('counts up to 1000 and reads "1000+" past that', async () => {
    const { page } = await freshPage();
    await openText(page, 'notes.md', 'x '.repeat(1001), null);
    await page.keyboard.press('Control+f');
    const cases = [['x x', '第 1 / 500 个'], ['x', '第 1 / 1000+ 个']];
    for (const [query, status] of cases) {
      await page.fill('.find-panel input[name="search"]', query);
      assert.equal((await panel(page)).status, status, query);
    }
    await page.keyboard.press('Shift+Enter');
    assert.equal((await panel(page)).status, '共 1000+ 个', 'the last match lies past the count');
    await page.close();
  });
});

describe('find with an input method', () => {
  test('syllables still being composed are not searched for; the composed text is', async () => {
    const { page } = await freshPage();
    await openText(page, 'notes.md', 'an 岸', null);
    await page.keyboard.press('Control+f');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'an', selectionStart: 2, selectionEnd: 2 });
    assert.equal(await marked(page), '|an 岸');
    assert.equal((await panel(page)).status, '');
    await cdp.send('Input.insertText', { text: '岸' });
    assert.equal(await marked(page), 'an [岸]');
    assert.equal((await panel(page)).status, '第 1 / 1 个');
    await cdp.detach();
    await page.close();
  });
});

describe('find options', () => {
  const text = 'Cat cat concat CAT\nc.t cot';
  // Options, query, the first match selected from the start, the status.
  const cases = [
    [[], 'cat', '[Cat] cat concat CAT\nc.t cot', '第 1 / 4 个'],
    [['case'], 'cat', 'Cat [cat] concat CAT\nc.t cot', '第 1 / 2 个'],
    [['word'], 'cat', '[Cat] cat concat CAT\nc.t cot', '第 1 / 3 个'],
    [['case', 'word'], 'cat', 'Cat [cat] concat CAT\nc.t cot', '第 1 / 1 个'],
    [['case', 'word'], 'CAT', 'Cat cat concat [CAT]\nc.t cot', '第 1 / 1 个'],
    [[], 'c.t', 'Cat cat concat CAT\n[c.t] cot', '第 1 / 1 个'],
    [['re'], 'c.t', '[Cat] cat concat CAT\nc.t cot', '第 1 / 6 个'],
    [['re', 'case'], 'c[ao]t$', 'Cat cat concat CAT\nc.t [cot]', '第 1 / 1 个'],
    [['re', 'word'], 'c[ao]t', '[Cat] cat concat CAT\nc.t cot', '第 1 / 4 个'],
    [['re'], 'c(', '|Cat cat concat CAT\nc.t cot', '正则表达式无效'],
    [['word'], 'ca', '|Cat cat concat CAT\nc.t cot', '无结果'],
  ];

  for (const [name, mode, kind] of kinds.slice(0, 2)) {
    test(`${kind}: match case, whole word and regular expression`, async () => {
      const { page } = await freshPage();
      await openText(page, name, text, mode);
      for (const [options, query, expected, status] of cases) {
        await page.evaluate(() => document.querySelector('#content .cm-content').cmTile.root.view.dispatch({ selection: { anchor: 0 } }));
        await page.keyboard.press('Control+f');
        await page.fill('.find-panel input[name="search"]', '');
        await setOptions(page, options);
        // At once, so the first match is looked for from the start.
        await page.fill('.find-panel input[name="search"]', query);
        const label = `${options.join('+') || 'none'} ${query}`;
        assert.equal(await marked(page), expected, label);
        assert.equal((await panel(page)).status, status, label);
        await page.keyboard.press('Escape');
      }
      // The toggles carry the page's labels.
      await page.keyboard.press('Control+f');
      const labels = await page.$$eval('.find-panel :is(label, button)', (nodes) => nodes.map((node) => node.getAttribute('aria-label') ?? node.textContent));
      assert.deepEqual(labels, ['上一个', '下一个', '区分大小写', '全词匹配', '正则表达式', '关闭', '替换', '全部替换']);
      await page.close();
    });
  }
});

describe('replace', () => {
  for (const [name, mode, kind] of kinds.slice(0, 2)) {
    test(`${kind}: Ctrl+H, replace one, replace all as one undo step`, async () => {
      const { page, problems } = await freshPage();
      await openText(page, name, 'one two one\none three', mode);
      await page.keyboard.press('Control+h');
      assert.deepEqual(await panel(page), { focus: 'search', replace: true, status: '' });
      await page.keyboard.type('one');
      await page.fill('.find-panel input[name="replace"]', '1');

      await page.click('.find-panel button[name="replace"]');
      assert.equal(await marked(page), '1 two [one]\none three', 'replaces the selected match and selects the next');
      // Enter in the replace field replaces too.
      await page.focus('.find-panel input[name="replace"]');
      await page.keyboard.press('Enter');
      assert.equal(await marked(page), '1 two 1\n[one] three');

      await page.click('.find-panel button[name="replaceAll"]');
      assert.equal((await marked(page)).replace(/[[\]|]/g, ''), '1 two 1\n1 three');
      assert.equal((await panel(page)).status, '无结果');
      await page.keyboard.press('Escape');
      assert.equal(await editorFocused(page), true);
      await page.keyboard.press('Control+z');
      assert.equal((await marked(page)).replace(/[[\]|]/g, ''), '1 two 1\none three', 'one undo takes back the whole replace all');
      await page.keyboard.press('Control+z');
      assert.equal((await marked(page)).replace(/[[\]|]/g, ''), '1 two one\none three', 'each single replacement is a step');
      await page.keyboard.press('Control+y');
      await page.keyboard.press('Control+y');
      assert.equal((await marked(page)).replace(/[[\]|]/g, ''), '1 two 1\n1 three');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('typing right after replace all is a step of its own', async () => {
    const { page } = await freshPage();
    await openText(page, 'notes.md', 'x y x', null);
    await page.keyboard.press('Control+h');
    await page.keyboard.type('x');
    await page.fill('.find-panel input[name="replace"]', 'z');
    await page.click('.find-panel button[name="replaceAll"]');
    await page.keyboard.press('Escape');
    // The first replacement is still selected: typing takes its place.
    await page.keyboard.type('!');
    assert.equal(await marked(page), '!| y z');
    await page.keyboard.press('Control+z');
    assert.equal((await marked(page)).replace(/[[\]|]/g, ''), 'z y z');
    await page.keyboard.press('Control+z');
    assert.equal((await marked(page)).replace(/[[\]|]/g, ''), 'x y x');
    await page.close();
  });
});

describe('find in hidden Markdown syntax', () => {
  test('a match inside hidden syntax or a table is selected, shown as source and scrolled into view', async () => {
    const { page, problems } = await freshPage();
    const filler = Array.from({ length: 150 }, (_, index) => `第 ${index + 1} 段。`).join('\n\n');
    const table = '| 港口 | 时间 |\n| --- | --- |\n| 北港 | 630 |';
    await openText(page, 'notes.md', `${table}\n\n${filler}\n\n普通文字 **粗体** 和 [链接](https://example.com/page) 结尾`, null);
    const line = () => page.evaluate(() => {
      const view = document.querySelector('#content .cm-content').cmTile.root.view;
      const { doc } = view.state;
      const { node } = view.domAtPos(doc.line(doc.lines).from);
      const element = node.nodeType === 1 ? node : node.parentElement;
      const row = element.closest('.cm-line');
      const match = document.querySelector('.cm-searchMatch-selected');
      const scroller = view.scrollDOM.getBoundingClientRect();
      const box = match?.getBoundingClientRect();
      return {
        text: row?.textContent,
        selected: match?.textContent ?? null,
        inView: Boolean(box && box.top >= scroller.top && box.bottom <= scroller.bottom),
      };
    });
    // A match in a table: the table shows as its text while find is open.
    const grids = () => page.evaluate(() => document.querySelectorAll('#content .cm-content .md-grid').length);
    assert.equal(await grids(), 1);
    await page.keyboard.press('Control+f');
    await page.keyboard.type('北港');
    assert.equal(await marked(page).then((text) => text.startsWith('| 港口 | 时间 |\n| --- | --- |\n| [北港] | 630 |')), true);
    await page.waitForFunction(() => document.querySelector('.cm-searchMatch-selected')?.textContent === '北港');
    assert.equal(await grids(), 0);
    await page.keyboard.press('Escape');
    assert.equal(await grids(), 1, 'closed, the table is a grid again');

    await page.keyboard.press('Control+f');
    const cases = [
      ['**粗', '普通文字 **粗体** 和 [链接](https://example.com/page) 结尾', '**粗'],
      ['example.com', '普通文字 **粗体** 和 [链接](https://example.com/page) 结尾', 'example.com'],
    ];
    for (const [query, shown, selected] of cases) {
      await page.fill('.find-panel input[name="search"]', '');
      await page.keyboard.type(query);
      assert.equal((await marked(page)).includes(`[${query}]`), true, query);
      await page.waitForFunction(() => document.querySelector('.cm-searchMatch-selected'));
      const seen = await line();
      assert.deepEqual(seen, { text: shown, selected, inView: true }, query);
    }
    // Closed, with the text focused and the match still selected, the syntax
    // goes back into hiding.
    await page.keyboard.press('Escape');
    assert.equal(await editorFocused(page), true);
    assert.equal((await line()).text, '普通文字 粗体 和 链接 结尾');
    assert.deepEqual(problems, []);
    await page.close();
  });
});
