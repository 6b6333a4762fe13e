// The interface's host bridge VessaDesktop inside the real app: what reaches
// the host, what comes back, and how failures arrive.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { describe, test } from 'node:test';
import { recordEvents, takeEvents } from './lib/events.mjs';
import { useApp } from './lib/fixture.mjs';

// Runs an async function body in the page: {ok, value} or {ok: false, error,
// type}, the error in its string form.
function run(session, body, args = []) {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     (async (...args) => { ${body} })(...args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: String(error), type: typeof error }));`,
    args,
  );
}

// From now on the commands named in `answers` are answered inside the page
// without reaching the host (no panel opens, the window stays), and every
// command sent is recorded with its JSON body.
function interceptCommands(session, answers) {
  return session.execute(
    `const answers = arguments[0];
     window.__sent = [];
     window.__hostFetch = window.__hostFetch ?? window.fetch;
     window.fetch = function (resource, init) {
       const url = String(resource);
       if (!url.startsWith('ipc://localhost/')) return window.__hostFetch.call(this, resource, init);
       const command = decodeURIComponent(url.slice(16));
       const json = init.headers['Content-Type'] === 'application/json';
       window.__sent.push({ command, body: json ? JSON.parse(new TextDecoder().decode(init.body)) : init.body.byteLength });
       if (!(command in answers)) return window.__hostFetch.call(this, resource, init);
       return Promise.resolve(new Response(JSON.stringify(answers[command]), { headers: { 'Content-Type': 'application/json' } }));
     };`,
    [answers],
  );
}

async function releaseCommands(session) {
  return session.execute('window.fetch = window.__hostFetch; return window.__sent.splice(0);');
}

describe('desktop bridge', () => {
  const context = useApp();
  const page = (body, args) => run(context.session, body, args);

  // First, before anything was checkpointed.
  test('recovers nothing from a fresh data directory', async () => {
    assert.deepEqual(await page('return VessaDesktop.recover();'), { ok: true, value: null });
  });

  test('offers one method per command plus listen, frozen', async () => {
    const shape = await page('return [Object.keys(VessaDesktop).sort(), Object.isFrozen(VessaDesktop)];');
    assert.deepEqual(shape.value, [
      ['cacheMedia', 'checkpoint', 'close', 'copy', 'exportBlob', 'forget', 'formatterInstalled', 'installFormatter',
        'listen', 'open', 'openHanded', 'readDropped', 'readFormatter', 'readMedia', 'recover', 'removeFormatter', 'save'],
      true,
    ]);
  });

  test('reaches the host commands that answer without a panel', async () => {
    const cases = [
      ['VessaDesktop.formatterInstalled()', { ok: true, value: false }],
      ['VessaDesktop.removeFormatter()', { ok: true, value: null }],
      ['VessaDesktop.readFormatter()', { ok: false, error: '请先在插件中心安装格式化文本', type: 'string' }],
      ['VessaDesktop.forget(4242)', { ok: true, value: null }],
      // Nothing was handed to this app.
      ['VessaDesktop.openHanded()', { ok: true, value: { files: [], errors: [] } }],
    ];
    for (const [call, expected] of cases) assert.deepEqual(await page(`return ${call};`), expected, call);
  });

  test('leaves the formatter not installed when the plugin manager asks the host', async () => {
    const state = await page(`await VessaPlugins.initialize();
      return [VessaPlugins.list('format', true)[0].installed, VessaPlugins.resolveFormat('data.json')];`);
    assert.deepEqual(state, { ok: true, value: [false, '纯文本'] });
  });

  test('stores an attachment from its bytes and reads the same bytes back as an ArrayBuffer', async () => {
    const bytes = [...Array(1000).keys()].map((i) => (i * 7) % 256);
    const stored = await page(
      `const [bytes] = args;
       const id = await VessaDesktop.cacheMedia(new File([new Uint8Array(bytes)], '图.png', { type: 'image/png' }));
       const back = await VessaDesktop.readMedia(id);
       return { id, buffer: back instanceof ArrayBuffer, bytes: [...new Uint8Array(back)] };`,
      [bytes],
    );
    assert.equal(stored.ok, true, stored.error);
    assert.equal(stored.value.id, createHash('sha256').update(Buffer.from(bytes)).digest('hex'));
    assert.equal(stored.value.buffer, true);
    assert.deepEqual(stored.value.bytes, bytes);
  });

  test('checkpoints a one-draft workspace and recovers it', async () => {
    const id = createHash('sha256').update(Buffer.from('音')).digest('hex');
    const workspace = {
      tabs: [{
        name: '草稿 1.md', mode: 'write', line: 3, sample: false, nativeId: null, dirty: true,
        media: [{ id, name: 'a.mp3', type: 'audio/mpeg', kind: 'audio' }], source: '\uFEFF# 雾\r\n正文\r\n',
      }],
      active: 0,
    };
    assert.deepEqual(await page('return VessaDesktop.checkpoint(args[0]);', [workspace]), { ok: true, value: null });
    const recovered = await page('return VessaDesktop.recover();');
    assert.deepEqual(recovered, {
      ok: true,
      value: {
        tabs: [{
          name: '草稿 1.md', mode: 'write', source: '\uFEFF# 雾\r\n正文\r\n', nativeId: null, sample: false, dirty: true,
          line: 3, media: [{ id, name: 'a.mp3', type: 'audio/mpeg', kind: 'audio' }],
        }],
        active: 0,
        missing: [],
      },
    });
  });

  test('passes host failures on as the host\'s own text', async () => {
    const unknownSession = { tabs: [{ name: 'a.md', mode: 'write', line: 1, sample: false, nativeId: 99, dirty: false, media: [], source: null }], active: 0 };
    const cases = [
      ['VessaDesktop.readMedia("bad")', '附件标识无效'],
      ['VessaDesktop.readMedia("0".repeat(64))', '草稿附件已缺失'],
      // Nothing was dropped: no token reads, and a path is never one.
      ['VessaDesktop.readDropped("/etc/hostname")', '拖入的附件已失效，请重新拖入'],
      [`VessaDesktop.checkpoint(${JSON.stringify(unknownSession)})`, '文件会话已变化'],
      ['VessaDesktop.save(1, "a.md", "x\\u0000")', '需要 8 MiB 以内的 UTF-8 文本'],
    ];
    for (const [call, text] of cases) {
      assert.deepEqual(await page(`return ${call};`), { ok: false, error: text, type: 'string' }, call);
    }
  });

  describe('commands answered inside the page', () => {
    test('save sends a missing session id as null; open and close send no arguments', async () => {
      await interceptCommands(context.session, {
        open_documents: { files: [], errors: [] },
        save_document: { status: 'cancelled' },
        close_workspace: null,
      });
      const answers = await page(`return [
        await VessaDesktop.save(undefined, '新.md', '正文'),
        await VessaDesktop.save(7, 'b.md', ''),
        await VessaDesktop.open(),
        await VessaDesktop.close(),
      ];`);
      assert.deepEqual(answers.value, [{ status: 'cancelled' }, { status: 'cancelled' }, { files: [], errors: [] }, null]);
      assert.deepEqual(await releaseCommands(context.session), [
        { command: 'save_document', body: { id: null, name: '新.md', source: '正文' } },
        { command: 'save_document', body: { id: 7, name: 'b.md', source: '' } },
        { command: 'open_documents', body: {} },
        { command: 'close_workspace', body: {} },
      ]);
    });

    test('exportBlob sends the data as Base64 and resolves to the host\'s answer', async () => {
      const bytes = [...Array(256).keys()];
      for (const written of [true, false]) {
        await interceptCommands(context.session, { save_export: written });
        const answer = await page(
          'return VessaDesktop.exportBlob(new Blob([new Uint8Array(args[0])], { type: "application/pdf" }), "雾散之前.pdf");',
          [bytes],
        );
        assert.deepEqual(answer, { ok: true, value: written });
        assert.deepEqual(await releaseCommands(context.session), [
          { command: 'save_export', body: { name: '雾散之前.pdf', base64: Buffer.from(bytes).toString('base64') } },
        ]);
      }
    });

    test('exportBlob sends 32 MiB and refuses one byte more without asking the host', async () => {
      await interceptCommands(context.session, { save_export: true });
      const answers = await page(`
        const sizes = [33554432, 33554433, 0];
        const results = [];
        for (const size of sizes) {
          results.push(await VessaDesktop.exportBlob(new Blob([new Uint8Array(size)]), 'a.docx').then(String, String));
        }
        return results;`);
      assert.deepEqual(answers.value, ['true', 'Error: 导出文件超过 32 MiB', 'true']);
      const sent = await releaseCommands(context.session);
      assert.deepEqual(sent.map(({ command, body }) => [command, body.base64.length]), [
        ['save_export', 44739244],
        ['save_export', 0],
      ]);
    });
  });

  test('listen hands the handler each host event with its payload', async () => {
    await recordEvents(context.session);
    const registered = await page(`return typeof (await VessaDesktop.listen('desktop-file-menu', (message) => {
      window.__bridgeEvents = [...(window.__bridgeEvents ?? []), message];
    }));`);
    assert.deepEqual(registered, { ok: true, value: 'function' });
    await context.x.key(context.window.id, 'ctrl+n');
    await takeEvents(context.session, 1);
    assert.deepEqual(await context.session.execute('return window.__bridgeEvents;'), [
      { event: 'desktop-file-menu', payload: 'file-new' },
    ]);
  });
});
