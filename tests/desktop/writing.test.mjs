// The writing surface in the real window: a file opened through the panel
// reads as a page (heading marks hidden, the table drawn as a grid), a cell
// edited with real keys lands in the saved file, and CJK headings are bold.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { useApp } from './lib/fixture.mjs';
import { keysFor, workPanel } from './lib/panels.mjs';
import { waitInPage } from './lib/wait.mjs';

describe('the writing surface in the desktop app', () => {
  const context = useApp();
  let dir;
  before(() => {
    dir = mkdtempSync(join(tmpdir(), 'vessa-writing-'));
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  const keys = (...combos) => context.x.key(context.window.id, ...combos);

  test('a heading is decorated and a grid cell edit is saved to the file', async () => {
    const path = join(dir, 'voyage.md');
    writeFileSync(path, '# 航行记录\n\n| 港口 | 时间 |\n| --- | :-: |\n| 北港 | 630 |\n');
    await workPanel(context, 'open-voyage', () => keys('ctrl+o'), ['ctrl+l', ...keysFor(path)]);

    const heading = await waitInPage(context.session, 'the decorated heading', `
      const line = document.querySelector('#content .cm-line.wm-heading-1');
      return line && { text: line.textContent, size: parseFloat(getComputedStyle(line).fontSize) };`);
    assert.equal(heading.text, '航行记录', 'the "# " mark is hidden');
    assert.ok(heading.size >= 28, `level-1 size, got ${heading.size}px`);

    const cells = await context.session.execute(`
      return [...document.querySelectorAll('#content .md-grid td button')].map((cell) => cell.textContent);`);
    assert.deepEqual(cells, ['北港', '630']);

    // Enter on the selected cell opens its field with the text selected;
    // typing replaces it and Enter writes the table back.
    await context.session.execute(`
      document.querySelector('#content .md-grid td[data-align="center"] button').focus();`);
    await keys('Return');
    await waitInPage(context.session, 'the cell field', `
      return document.activeElement?.matches('#content .md-grid input') ? true : null;`);
    await keys('7', '1', '5', 'Return');
    await waitInPage(context.session, 'the written table', `
      const cell = document.querySelector('#content .md-grid td[data-align="center"] button');
      return cell?.textContent === '715' ? true : null;`);

    await keys('ctrl+s');
    await waitInPage(context.session, 'the saved file', `
      const toast = document.getElementById('toast');
      return !toast.hidden && toast.textContent === '已保存 voyage.md' ? true : null;`);
    assert.equal(readFileSync(path, 'utf8'), '# 航行记录\n\n| 港口 | 时间 |\n| --- | :-: |\n| 北港 | 715 |\n');
  });

  // A heading line with the editor's own rules, its text drawn in the font
  // the window resolves for it at 600 and at 400: through the heading's
  // stack the window has to reach a CJK face that is really bold.
  test('a CJK heading at weight 600 is drawn bold', async () => {
    const drawn = await context.session.execute(`
      const editor = document.createElement('div');
      editor.className = 'cm-editor';
      const line = document.createElement('div');
      line.className = 'cm-line wm-heading wm-heading-2';
      line.textContent = '航行记录与归途';
      editor.append(line);
      document.body.append(editor);
      const style = getComputedStyle(line);
      const ink = (weight) => {
        const canvas = document.createElement('canvas');
        canvas.width = 400;
        canvas.height = 60;
        const context = canvas.getContext('2d');
        context.font = weight + ' ' + style.fontSize + ' ' + style.fontFamily;
        context.fillText(line.textContent, 0, 40);
        const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
        let covered = 0;
        for (let at = 3; at < data.length; at += 4) covered += data[at];
        return covered / 255;
      };
      const result = { weight: style.fontWeight, bold: ink(style.fontWeight), regular: ink(400) };
      editor.remove();
      return result;`);
    assert.equal(drawn.weight, '600');
    assert.ok(drawn.regular > 0, 'the regular text leaves ink');
    assert.ok(drawn.bold > drawn.regular * 1.2, `ink at 600: ${drawn.bold}, at 400: ${drawn.regular}`);
  });
});
