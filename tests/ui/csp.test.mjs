// The page's content security policy, as the engine enforces it on the served page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startForeignOrigin } from './support/foreign-origin.mjs';
import { startHost } from './support/host.mjs';

function recordViolations() {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    window.violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
  });
}

describe('content security policy', () => {
  let host;
  let foreign;
  let browser;
  let page;

  before(async () => {
    host = await startHost();
    foreign = await startForeignOrigin();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await foreign?.close();
    await host?.stop();
  });

  // A fresh page per case, so each sees only its own violations.
  async function freshPage() {
    await page?.close();
    ({ page } = await openPage(browser.context, `${host.url}index.html`, { init: recordViolations }));
    return page;
  }

  const violations = () => page.evaluate(() => window.violations);

  test('applies an inline style element only when it carries the nonce', async () => {
    await freshPage();
    const spacing = await page.evaluate(() => {
      const probe = (id, nonce) => {
        const box = document.createElement('div');
        box.id = id;
        document.body.append(box);
        const style = document.createElement('style');
        if (nonce) style.nonce = nonce;
        style.textContent = `#${id} { letter-spacing: 3px; }`;
        document.head.append(style);
        return getComputedStyle(box).letterSpacing;
      };
      return { without: probe('probe-plain', null), wrong: probe('probe-wrong', 'other'), with: probe('probe-nonce', 'qx-palette') };
    });
    assert.deepEqual(spacing, { without: 'normal', wrong: 'normal', with: '3px' });
    assert.deepEqual((await violations()).map(({ directive }) => directive), ['style-src-elem', 'style-src-elem']);
  });

  test('refuses style attributes in markup', async () => {
    await freshPage();
    const spacing = await page.evaluate(() => {
      const holder = document.createElement('div');
      holder.innerHTML = '<div style="letter-spacing: 3px"></div>';
      document.body.append(holder);
      return getComputedStyle(holder.firstChild).letterSpacing;
    });
    assert.equal(spacing, 'normal');
    assert.deepEqual((await violations()).map(({ directive }) => directive), ['style-src-attr']);
  });

  test('refuses a script from another origin before fetching it', async () => {
    await freshPage();
    const outcome = await page.evaluate((src) => new Promise((resolve) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = () => resolve('loaded');
      script.onerror = () => resolve('refused');
      document.head.append(script);
    }).then((result) => ({ result, ran: window.foreignScriptRan === true })), `${foreign.url}probe.js`);
    assert.deepEqual(outcome, { result: 'refused', ran: false });
    assert.deepEqual(await violations(), [{ directive: 'script-src-elem', blocked: `${foreign.url}probe.js` }]);
    assert.deepEqual(foreign.requests, []);
  });

  test('refuses an image and a connection to another origin, but allows data images and same-origin fetches', async () => {
    await freshPage();
    const outcome = await page.evaluate(async (base) => {
      const image = (src) => new Promise((resolve) => {
        const node = new Image();
        node.onload = () => resolve('loaded');
        node.onerror = () => resolve('refused');
        node.src = src;
      });
      const request = (url) => fetch(url).then((response) => `status ${response.status}`, (error) => error.name);
      const pixel = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
      return {
        foreignImage: await image(`${base}pixel.png`),
        dataImage: await image(pixel),
        foreignFetch: await request(`${base}data.json`),
        ownFetch: await request('style.css'),
      };
    }, foreign.url);
    assert.deepEqual(outcome, { foreignImage: 'refused', dataImage: 'loaded', foreignFetch: 'TypeError', ownFetch: 'status 200' });
    assert.deepEqual(await violations(), [
      { directive: 'img-src', blocked: `${foreign.url}pixel.png` },
      { directive: 'connect-src', blocked: `${foreign.url}data.json` },
    ]);
    assert.deepEqual(foreign.requests, []);
  });

  test('runs workers only from blob addresses', async () => {
    await freshPage();
    const outcome = await page.evaluate(async (base) => {
      const start = (url) => new Promise((resolve) => {
        try {
          const worker = new Worker(url);
          worker.onmessage = ({ data }) => resolve(`message ${data}`);
          worker.onerror = () => resolve('refused');
        } catch (error) {
          resolve(error.name);
        }
      });
      const blob = URL.createObjectURL(new Blob(['postMessage("ready")'], { type: 'text/javascript' }));
      return { blob: await start(blob), own: await start('plugins.js'), foreign: await start(`${base}worker.js`) };
    }, foreign.url);
    assert.deepEqual(outcome, { blob: 'message ready', own: 'refused', foreign: 'SecurityError' });
    assert.deepEqual((await violations()).map(({ directive }) => directive), ['worker-src']);
    assert.deepEqual(foreign.requests, []);
  });

  test('closes the dialog through its close form despite form-action none', async () => {
    await freshPage();
    await page.evaluate(() => document.getElementById('panel').showModal());
    await page.click('.dialog-header button');
    assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    assert.equal(new URL(page.url()).pathname, '/index.html');
    assert.deepEqual(await violations(), []);
  });
});
