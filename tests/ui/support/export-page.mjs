// A served page for one file's tests with the export scripts loaded.
import { after, before } from 'node:test';
import { launchBrowser, openPage } from './browser.mjs';
import { loadExportScripts } from './export-scripts.mjs';
import { startHost } from './host.mjs';

// One hook: hooks at a file's top level do not wait for each other. The
// answer gets `page` and `problems`.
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
