// The interface page inside the real app: what it loads, the policy it runs
// under, and how the command bridge answers.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { useApp } from './lib/fixture.mjs';
import { startForeignSite } from './lib/foreign_site.mjs';

const appPage = 'vessa://app/index.html';

// Runs VessaHost.invoke in the page: {ok, value} or {ok: false, error}.
function invoke(session, command, args) {
  return session.executeAsync(
    `const [command, args, done] = arguments;
     VessaHost.invoke(command, args ?? undefined).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error, type: typeof error }));`,
    [command, args ?? null],
  );
}

describe('desktop page', () => {
  const context = useApp();

  describe('loading', () => {
    test('the page is the app page with the desktop marker and title', async () => {
      const page = await context.session.execute(
        'return { url: location.href, desktop: document.documentElement.dataset.desktop, title: document.title }',
      );
      assert.equal(page.url, appPage);
      assert.equal(page.desktop, 'linux');
      assert.ok(['Vessa Markdown', 'Vessa Markdown · 交互原型'].includes(page.title), page.title);
    });

    test('the six scripts are deferred, in order, and each defined its global', async () => {
      const { scripts, globals } = await context.session.execute(`return {
        scripts: [...document.scripts].map((s) => ({ path: new URL(s.src).pathname, defer: s.defer, async: s.async })),
        globals: Object.fromEntries(['VessaPluginCatalog', 'VessaPlugins', 'VessaWriting', 'VessaDesktop', 'VessaAssets']
          .map((name) => [name, typeof window[name]])),
      }`);
      const order = ['/plugin-catalog.js', '/plugins.js', '/writing/bundle.js', '/desktop.js', '/media.js', '/app.js'];
      assert.deepEqual(
        scripts,
        order.map((path) => ({ path, defer: true, async: false })),
      );
      for (const [name, type] of Object.entries(globals)) assert.notEqual(type, 'undefined', name);
    });

    // A policy violation during load would have kept one of these out.
    test('the style sheet is applied', async () => {
      const rules = await context.session.execute(
        "return document.querySelector('link[rel=stylesheet]')?.sheet?.cssRules.length ?? 0",
      );
      assert.ok(rules > 0, 'style.css has no rules in effect');
    });

    // The editor's base theme makes its root a flex column; that only holds
    // if the style elements it injects pass the policy.
    test('a writing editor injects its styles with the nonce and they apply', async () => {
      const result = await context.session.execute(`const parent = document.createElement('div');
        document.body.append(parent);
        const editor = VessaWriting.mount(parent, { source: '# probe', onChange() {} });
        const root = parent.querySelector('.cm-editor');
        const result = {
          display: root && getComputedStyle(root).display,
          styles: [...document.querySelectorAll('style')].map((s) => ({ nonce: s.nonce, applied: Boolean(s.sheet) })),
        };
        editor.destroy();
        parent.remove();
        return result;`);
      assert.equal(result.display, 'flex');
      assert.ok(result.styles.length > 0);
      for (const style of result.styles) assert.deepEqual(style, { nonce: 'qx-palette', applied: true });
    });
  });

  describe('content security policy', () => {
    let site;
    before(async () => {
      site = await startForeignSite();
    });
    after(() => site.stop());

    test('an inline style applies only with the nonce', async () => {
      const result = await context.session.executeAsync(`const done = arguments[0];
        const violations = [];
        document.addEventListener('securitypolicyviolation', (e) => violations.push(e.effectiveDirective));
        const add = (name, nonce) => {
          const style = document.createElement('style');
          if (nonce) style.nonce = nonce;
          style.textContent = ':root { --' + name + ': applied; }';
          document.head.append(style);
          return () => getComputedStyle(document.documentElement).getPropertyValue('--' + name).trim();
        };
        const plain = add('probe-plain');
        const nonced = add('probe-nonced', 'qx-palette');
        setTimeout(() => done({ plain: plain(), nonced: nonced(), violations }), 200);`);
      assert.equal(result.plain, '');
      assert.equal(result.nonced, 'applied');
      assert.equal(result.violations.length, 1);
      assert.match(result.violations[0], /^style-src/);
    });

    test('scripts, images and connections of another origin are refused', async () => {
      const result = await context.session.executeAsync(
        `const [origin, done] = arguments;
         const load = (tag, url) => new Promise((resolve) => {
           const element = document.createElement(tag);
           element.onload = () => resolve('loaded');
           element.onerror = () => resolve('refused');
           element.src = url;
           document.body.append(element);
         });
         Promise.all([
           load('script', origin + '/probe.js'),
           load('img', origin + '/probe.png'),
           fetch(origin + '/probe.json').then(() => 'loaded', () => 'refused'),
         ]).then(done);`,
        [site.origin],
      );
      assert.deepEqual(result, ['refused', 'refused', 'refused']);
      assert.deepEqual(site.requests, []);
    });
  });

  describe('commands', () => {
    // Wrong case is an unknown name: same answer as a made-up one, and not
    // what the real command answers.
    test('names are matched exactly', async () => {
      const made_up = await invoke(context.session, 'no_such_command');
      assert.equal(made_up.ok, false);
      assert.equal(made_up.type, 'string');
      const shape = (answer, name) => answer.error.replaceAll(name, '<name>');
      const real = await invoke(context.session, 'formatter_installed');
      for (const name of ['Formatter_installed', 'FORMATTER_INSTALLED', 'formatter_installed ']) {
        const answer = await invoke(context.session, name);
        assert.equal(answer.ok, false, name);
        assert.equal(shape(answer, name), shape(made_up, 'no_such_command'), name);
        assert.notDeepEqual(answer, real, name);
      }
    });

    const badArguments = [
      ['forget_document', {}, 'id'],
      ['forget_document', { id: 'one' }, 'id'],
      ['forget_document', { id: -1 }, 'id'],
      ['save_document', { id: null, name: 'a.md' }, 'source'],
      ['save_document', { name: 'a.md', source: '' }, 'id'],
      ['copy_text', { text: 5 }, 'text'],
      ['checkpoint_workspace', {}, 'workspace'],
      ['read_draft_media', { id: null }, 'id'],
    ];
    for (const [command, args, key] of badArguments) {
      test(`${command} ${JSON.stringify(args)} is rejected naming ${key}`, async () => {
        const answer = await invoke(context.session, command, args);
        assert.equal(answer.ok, false);
        assert.equal(answer.type, 'string');
        assert.match(answer.error, new RegExp(`\\b${key}\\b`));
        assert.match(answer.error, new RegExp(command));
      });
    }

    test('a binary command refuses a JSON body', async () => {
      const answer = await invoke(context.session, 'cache_draft_media', { bytes: [1, 2, 3] });
      assert.equal(answer.ok, false);
      assert.equal(answer.type, 'string');
    });
  });

  describe('other origins', () => {
    let site;
    before(async () => {
      site = await startForeignSite();
    });
    after(() => site.stop());

    test('the window does not leave the app page', async () => {
      const ways = [
        'location.assign(origin + "/assign")',
        'Object.assign(document.createElement("a"), { href: origin + "/link" }).click()',
        'window.open(origin + "/popup")',
      ];
      for (const way of ways) {
        await context.session.execute(`const origin = arguments[0]; window.__stayed = true; ${way};`, [site.origin]);
        await sleep(500);
        assert.equal(await context.session.url(), appPage, way);
        assert.equal(await context.session.execute('return window.__stayed'), true, way);
      }
      assert.equal((await context.session.windowHandles()).length, 1);
      assert.deepEqual(site.requests, []);
    });

    // A sandboxed frame runs with an opaque origin, and the policy lets it
    // address the ipc scheme. close_workspace is the witness: had any of these
    // requests run it, the window would be gone.
    test('a frame of another origin cannot run a command', async () => {
      const session = context.session;
      await session.execute(`const frame = document.createElement('iframe');
        frame.sandbox = 'allow-scripts';
        document.body.append(frame);`);
      await session.switchToFrame(0);
      const origin = await session.execute('return self.origin');
      const outcomes = await session.executeAsync(`const done = arguments[0];
        const attempt = (init) => fetch('ipc://localhost/close_workspace', { method: 'POST', body: '{}', ...init })
          .then((response) => 'answered ' + response.status, () => 'failed');
        Promise.all([
          attempt({ headers: { 'Content-Type': 'application/json' } }),
          attempt({ mode: 'no-cors' }),
          attempt({ mode: 'no-cors', body: new Blob(['{}'], { type: 'application/json' }) }),
        ]).then(done);`);
      await session.switchToParentFrame();
      assert.equal(origin, 'null');
      assert.equal(outcomes[0], 'failed');
      await sleep(300);
      assert.ok(context.app.alive());
      assert.equal((await context.x.windows(context.app.pid)).length, 1);
      assert.equal(await session.url(), appPage);
    });
  });
});
