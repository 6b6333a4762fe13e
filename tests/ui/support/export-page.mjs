// A served page with the export scripts loaded the way the export runner
// loads them: script elements added to the head once the page is up.
import { after, before } from 'node:test';
import { launchBrowser, openPage } from './browser.mjs';
import { startHost } from './host.mjs';

export function loadExportScripts(page, names) {
  return page.evaluate((list) => Promise.all(list.map((name) => new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = `export/${name}.js`;
    script.onload = resolve;
    script.onerror = () => reject(new Error(`export/${name}.js did not load`));
    document.head.append(script);
  }))), names);
}

// One page for a file's tests, in one hook: hooks at a file's top level do
// not wait for each other. The answer gets `page` and `problems`.
export function useExportPage(names) {
  const exported = {};
  let host;
  let browser;
  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    Object.assign(exported, await openPage(browser.context, `${host.url}index.html`));
    await exported.page.waitForFunction(() => window.VessaWriting);
    await loadExportScripts(exported.page, names);
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });
  return exported;
}
