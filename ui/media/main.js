// The draft attachment store: the host's draft media cache in desktop mode,
// IndexedDB in a plain browser.
import { pruneBrowser, readFromBrowser, storeInBrowser } from './browser-store.js';
import { hydrateWith } from './hydrate.js';

const desktop = window.VessaDesktop;

window.VessaAssets = Object.freeze(desktop
  ? {
    store: (file) => desktop.cacheMedia(file),
    hydrate: hydrateWith((id) => desktop.readMedia(id)),
    // The host prunes its own cache when it restores the workspace.
    prune: async () => {},
  }
  : {
    store: storeInBrowser,
    hydrate: hydrateWith(readFromBrowser),
    prune: pruneBrowser,
  });
