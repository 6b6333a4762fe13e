// The real host serving the page and a Chromium to load it, started before
// the tests of the enclosing describe block (or file) and stopped after them.
import { after, before } from 'node:test';
import { launchBrowser } from './browser.mjs';
import { startHost } from './host.mjs';

export function useServedPage(options) {
  const served = {};
  before(async () => {
    served.host = await startHost();
    served.browser = await launchBrowser(options);
  });
  after(async () => {
    await served.browser?.close();
    await served.host?.stop();
  });
  return served;
}
