// The inspector in the real window: a file opened through the panel shows its
// outline (not the heading inside its fence) and the file line of its bytes,
// and choosing an entry marks the line in the writing editor.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { useApp } from './lib/fixture.mjs';
import { keysFor, workPanel } from './lib/panels.mjs';
import { waitInPage } from './lib/wait.mjs';

describe('the inspector in the desktop app', () => {
  const context = useApp();
  let dir;
  before(() => {
    dir = mkdtempSync(join(tmpdir(), 'vessa-outline-'));
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  const keys = (...combos) => context.x.key(context.window.id, ...combos);

  test('an opened file with BOM and CRLF: its outline and file line', async () => {
    const path = join(dir, 'chart.md');
    const text = '\uFEFF# 海图\r\n\r\n```\r\n# 注释\r\n```\r\n\r\n## 北岸\r\n正文\r\n#### 灯塔\r\n';
    writeFileSync(path, text);
    await workPanel(context, 'open-chart', () => keys('ctrl+o'), ['ctrl+l', ...keysFor(path)]);
    await waitInPage(context.session, 'the opened file', `
      return document.getElementById('filename').title === 'chart.md' ? true : null;`);
    await context.session.execute("document.getElementById('outline-toggle').click();");

    const shown = await waitInPage(context.session, 'the outline', `
      const entries = [...document.querySelectorAll('#outline .outline-item')];
      return entries.length ? {
        title: document.getElementById('inspector-title').textContent,
        entries: entries.map((node) => [node.textContent, node.className]),
        file: document.querySelector('#details .file-attributes').textContent,
      } : null;`);
    assert.deepEqual(shown, {
      title: '文档大纲',
      entries: [['海图', 'outline-item level-1 current'], ['北岸', 'outline-item level-2'], ['灯塔', 'outline-item level-3']],
      file: `编码 UTF-8 BOM · 换行 CRLF · 大小 ${Buffer.byteLength(text)} B`,
    });

    await context.session.execute("document.querySelector('#outline .outline-item.level-2').click();");
    const marked = await waitInPage(context.session, 'the revealed line', `
      return document.querySelector('#content .cm-line.outline-target')?.textContent ?? null;`);
    assert.match(marked, /北岸$/);
  });
});
