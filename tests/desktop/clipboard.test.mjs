// copy_text against the real X clipboard: what another program pastes after
// the app copied, read with xclip from outside the app's process.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';
import { useApp } from './lib/fixture.mjs';

const run = promisify(execFile);

// Runs VessaHost.invoke('copy_text') in the page with a text built there:
// {ok, value} or {ok: false, error}.
function copyText(session, build) {
  return session.executeAsync(
    `const done = arguments[0];
     VessaHost.invoke('copy_text', { text: ${build} }).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error }));`,
  );
}

async function paste(display) {
  const { stdout } = await run('xclip', ['-o', '-selection', 'clipboard'], {
    env: { ...process.env, DISPLAY: display },
    encoding: 'buffer',
    maxBuffer: 16 * 1024 * 1024,
  });
  return stdout.toString('utf8');
}

// Another program takes the clipboard: xclip forks a child that owns it until
// someone else does (or the display goes away).
async function copyElsewhere(display, text) {
  const xclip = spawn('xclip', ['-i', '-selection', 'clipboard'], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  xclip.stdin.end(text);
  const [code] = await once(xclip, 'exit');
  assert.equal(code, 0);
  // The forked owner may take the selection a moment after its parent exits.
  for (let tries = 0; tries < 50; tries += 1) {
    if (await paste(display).catch(() => null) === text) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  assert.fail(`another program could not take the clipboard with ${JSON.stringify(text)}`);
}

describe('clipboard', () => {
  const context = useApp();
  const display = () => context.display.name;

  test('a copied text is pasted elsewhere exactly, replacing what another program copied', async () => {
    await copyElsewhere(display(), 'from another program');
    assert.equal(await paste(display()), 'from another program');
    const text = '汉字与标点，emoji 🚀👩‍💻\n第二行\ttab';
    assert.deepEqual(await copyText(context.session, JSON.stringify(text)), { ok: true, value: null });
    assert.equal(await paste(display()), text);
  });

  test('an empty text leaves an empty text on the clipboard', async () => {
    assert.deepEqual(await copyText(context.session, "''"), { ok: true, value: null });
    assert.equal(await paste(display()), '');
  });

  // 8 MiB counted in UTF-8 bytes: 2,796,202 three-byte characters plus two ASCII ones.
  test('a text of exactly 8 MiB is pasted whole', async () => {
    const answer = await copyText(context.session, "'字'.repeat(2796202) + 'ab'");
    assert.deepEqual(answer, { ok: true, value: null });
    const pasted = await paste(display());
    assert.equal(Buffer.byteLength(pasted), 8 * 1024 * 1024);
    assert.equal(pasted, '字'.repeat(2796202) + 'ab');
  });

  test('one byte over 8 MiB fails with the message and keeps the previous content', async () => {
    assert.deepEqual(await copyText(context.session, "'before'"), { ok: true, value: null });
    const answer = await copyText(context.session, "'字'.repeat(2796203)");
    assert.deepEqual(answer, { ok: false, error: '复制内容超过 8 MiB' });
    assert.equal(await paste(display()), 'before');

    await copyElsewhere(display(), 'owned elsewhere');
    const again = await copyText(context.session, "'x'.repeat(8 * 1024 * 1024 + 1)");
    assert.deepEqual(again, { ok: false, error: '复制内容超过 8 MiB' });
    assert.equal(await paste(display()), 'owned elsewhere');
  });
});
