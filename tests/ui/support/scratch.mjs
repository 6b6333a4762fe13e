// A served page for one file's tests, with a fixed box in its corner that
// holds one scratch editor or grid at a time: `window.freshScratch()` ends the
// one before (destroying its handle) and returns a new empty box.
import { after, before } from 'node:test';
import { launchBrowser, openPage } from './browser.mjs';
import { startHost } from './host.mjs';

function installBox({ className, width, height }) {
  const sheet = document.createElement('style');
  sheet.setAttribute('nonce', 'qx-palette');
  sheet.textContent = `.${className} { position: fixed; left: 0; top: 0; width: ${width}px; height: ${height}px; z-index: 10; background: var(--paper); }
    .${className} .cm-editor { height: 100%; }
    .${className} .cm-scroller { overflow: auto; }`;
  document.head.append(sheet);
  window.freshScratch = () => {
    window.scratch?.handle?.destroy();
    window.scratch?.parent.remove();
    const parent = document.createElement('div');
    parent.className = className;
    document.body.append(parent);
    return parent;
  };
}

// One hook: hooks at a file's top level do not wait for each other.
// `install` runs in the page after the box; the answer gets `page` and
// `problems` once the hook has run.
export function useScratchPage(box, install, { init } = {}) {
  const scratch = {};
  let host;
  let browser;
  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    Object.assign(scratch, await openPage(browser.context, `${host.url}index.html`, { init }));
    await scratch.page.evaluate(installBox, box);
    await scratch.page.evaluate(install);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });
  return scratch;
}
