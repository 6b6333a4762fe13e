// The formatter in the real window: installed through the plugin centre from
// a local catalog, run in WebKitGTK's worker on a JSON file from the command
// line, and removed again.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startCatalog } from './lib/catalog.mjs';
import { useRestarts } from './lib/fixture.mjs';
import { waitInPage } from './lib/wait.mjs';

const registry = new URL('../../registry/', import.meta.url).pathname;
const packageFile = 'format-text-1.0.0.js';

describe('formatter plugin in the desktop window', () => {
  let catalog;
  let cwd;
  before(async () => {
    catalog = await startCatalog(registry);
    process.env.VESSA_REGISTRY_URL = catalog.url;
    cwd = mkdtempSync(join(tmpdir(), 'vessa-plugins-'));
    writeFileSync(join(cwd, 'data.json'), '{"b":1}');
  });
  const restarts = useRestarts();
  after(() => {
    delete process.env.VESSA_REGISTRY_URL;
    catalog?.stop();
    if (cwd) rmSync(cwd, { recursive: true, force: true });
  });

  test('installs from the catalog, colours and formats a JSON file, and removes it again', async () => {
    const { app } = await restarts.start({ cwd, args: ['data.json'] });
    const { session } = app;
    const stored = join(app.dataHome, 'app.vessa.editor/plugins', packageFile);
    const statusIs = (text) => waitInPage(session, `the plugin centre status "${text}"`,
      `return document.querySelector('#panel .plugin-status')?.textContent === ${JSON.stringify(text)} ? true : null;`);
    const press = (label) => session.execute(
      'document.querySelector(`#panel button[aria-label="${arguments[0]}"]`).click()', [label]);
    const editorText = () => session.execute(
      "return document.querySelector('#content .source-pane .cm-content').cmTile.root.view.state.doc.toString()");

    await waitInPage(session, 'data.json as the active tab',
      "return document.getElementById('filename').textContent.includes('data.json') ? true : null;");
    assert.equal(await session.execute("return document.getElementById('status').textContent"), '纯文本 · LF · UTF-8');

    await session.execute("document.getElementById('plugins-button').click()");
    await press('安装 格式化文本');
    await statusIs('已安装，可离线使用');
    assert.deepEqual(catalog.requests, [`/registry/${packageFile}`]);
    assert.deepEqual(readFileSync(stored), readFileSync(join(registry, packageFile)));
    await session.execute("document.getElementById('panel').close()");

    // The refresh after the change reads the package back and starts the worker,
    // whose tokens colour the preview beside the editor.
    await waitInPage(session, 'formatter colours in the preview',
      "return document.querySelector('#content .paper .code-key') ? true : null;");
    assert.equal(await session.execute("return document.getElementById('status').textContent"), 'JSON · LF · UTF-8');
    await session.execute("document.querySelector('#structured-tools button').click()");
    await waitInPage(session, 'the formatted toast',
      "const toast = document.getElementById('toast'); return !toast.hidden && toast.textContent === '已格式化 · 可撤销' ? true : null;");
    assert.equal(await editorText(), '{\n  "b": 1\n}\n');

    await session.execute("document.getElementById('plugins-button').click()");
    await session.execute("[...document.querySelectorAll('#panel button')].find((button) => button.textContent === '已安装').click()");
    await press('移除 格式化文本');
    await statusIs('已移除');
    assert.equal(existsSync(stored), false);
    assert.equal(await session.execute("return document.getElementById('status').textContent"), '纯文本 · LF · 有编辑');
  });
});
