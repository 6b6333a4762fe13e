// The writing surface: the Markdown language, and an editor mounted in the served page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { languageDataProp } from '@codemirror/language';
import { markdownLanguage } from '../../ui/writing/markdown.js';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startHost } from './support/host.mjs';

function nodeNames(text) {
  const names = new Set();
  markdownLanguage.parser.parse(text).iterate({ enter: (node) => { names.add(node.name); } });
  return names;
}

describe('writing Markdown language', () => {
  test('parses CommonMark with the GFM set', () => {
    const cases = [
      ['# 标题', 'ATXHeading1'],
      ['~~删去~~', 'Strikethrough'],
      ['- [x] 完成', 'Task'],
      ['见 https://example.org 。', 'URL'],
      ['| a | b |\n| - | - |\n| 1 | 2 |', 'Table'],
    ];
    for (const [text, name] of cases) assert.ok(nodeNames(text).has(name), `${name} in ${JSON.stringify(text)}`);
  });

  test('attaches its language data to the document node', () => {
    const tree = markdownLanguage.parser.parse('text');
    assert.equal(tree.type.name, 'Document');
    assert.equal(tree.type.prop(languageDataProp), markdownLanguage.data);
    assert.equal(markdownLanguage.name, 'markdown');
  });
});

describe('writing editor in the page', () => {
  let host;
  let browser;
  let page;
  let problems;

  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    ({ page, problems } = await openPage(browser.context, `${host.url}index.html`, {
      init: () => {
        window.violations = [];
        document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.effectiveDirective));
      },
    }));
    await page.evaluate(() => {
      window.changes = [];
      window.editor = window.VessaWriting.mount(document.getElementById('content'), {
        source: '# 雾散之前\n\n清晨六点半。',
        onChange: (text) => window.changes.push(text),
      });
    });
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test("applies the editor's own nonce-carrying style sheets", async () => {
    const applied = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(`#content ${selector}`));
      const injected = [...document.querySelectorAll('style')];
      return {
        injected: injected.length > 0 && injected.every((node) => node.nonce === 'qx-palette'),
        editor: [style('.cm-editor').display, style('.cm-editor').flexDirection],
        scroller: style('.cm-scroller').display,
        wrapping: style('.cm-content').whiteSpace,
        violations: window.violations,
      };
    });
    assert.deepEqual(applied, {
      injected: true,
      editor: ['flex', 'column'],
      scroller: 'flex',
      wrapping: 'break-spaces',
      violations: [],
    });
  });

  test('labels its editable element', async () => {
    const content = await page.evaluate(() => {
      const node = document.querySelector('#content .cm-content');
      return [node.getAttribute('aria-label'), node.getAttribute('spellcheck'), node.contentEditable];
    });
    assert.deepEqual(content, ['写作编辑区', 'false', 'true']);
  });

  test('reports each edit with the whole text and undoes it with the history keys', async () => {
    await page.click('#content .cm-line >> nth=-1');
    await page.keyboard.press('End');
    await page.keyboard.type('雾');
    await page.keyboard.press('Control+z');
    const changes = await page.evaluate(() => window.changes);
    assert.deepEqual(changes, ['# 雾散之前\n\n清晨六点半。雾', '# 雾散之前\n\n清晨六点半。']);
  });

  test('destroy removes the editor and hands back its state and scroll offset', async () => {
    const saved = await page.evaluate(() => {
      const record = window.editor.destroy();
      return { doc: record.state.doc.toString(), top: record.top, left: document.querySelectorAll('.cm-editor').length };
    });
    assert.deepEqual(saved, { doc: '# 雾散之前\n\n清晨六点半。', top: 0, left: 0 });
    assert.deepEqual(problems, []);
  });
});
