// The page's shortcuts in the real window, typed with XTest: Ctrl+K reaches
// the page and opens the command palette, Ctrl+O goes through the File menu
// to the open panel. The labels name Ctrl, as on every platform but macOS.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useApp } from './lib/fixture.mjs';
import { workPanel } from './lib/panels.mjs';
import { waitInPage } from './lib/wait.mjs';

describe('shortcuts in the desktop app', () => {
  const context = useApp();
  const keys = (...combos) => context.x.key(context.window.id, ...combos);

  test('Ctrl+K opens the palette with the desktop entries; Escape closes it', async () => {
    await keys('ctrl+k');
    const palette = await waitInPage(context.session, 'the palette', `
      const panel = document.getElementById('panel');
      return panel.open && panel.className === 'command-panel' ? {
        focused: document.activeElement.matches('#panel input.field'),
        labels: [...panel.querySelectorAll('.dialog-choice')].map((node) => node.textContent).slice(3, 7),
      } : null;`);
    assert.deepEqual(palette, { focused: true, labels: ['导出 PDF 或 DOCX', '保存', '另存为…', '关闭文档'] });

    await keys('Escape');
    await waitInPage(context.session, 'the palette to close', `
      return document.getElementById('panel').open ? null : true;`);
  });

  test('Ctrl+O shows the open panel', async () => {
    await workPanel(context, 'open', () => keys('ctrl+o'), [], 'Escape');
    assert.deepEqual(await context.x.windows(context.app.pid), [context.window]);
  });

  test('the labels and the about line of desktop mode', async () => {
    const shown = await context.session.execute(`
      document.getElementById('about-button').click();
      return {
        command: document.getElementById('command-button').title,
        hint: document.querySelector('#quick-open kbd').textContent,
        about: document.getElementById('dialog-body').textContent,
      };`);
    assert.deepEqual(shown, { command: '命令面板 · Ctrl+K', hint: 'Ctrl+K', about: '本地 Markdown 写作器' });
    await keys('Escape');
  });
});
