// Whether the formatter package is there: asked of the host in desktop mode,
// of the browser cache otherwise.
import { browserCacheKey } from './browser-package.js';
import { rememberSlot } from './preferences.js';
import { formatSlot } from './slots.js';

async function packagePresent() {
  // The bridge loads after this script, so it is looked up only now.
  const desktop = window.VessaDesktop;
  if (desktop) return (await desktop.formatterInstalled()) === true;
  return localStorage.getItem(browserCacheKey()) !== null;
}

export async function initialize() {
  if (!formatSlot) return;
  let installed;
  try {
    installed = await packagePresent();
  } catch {
    // A host without the command, or storage that cannot be read.
    installed = false;
  }
  if (installed === formatSlot.installed) return;
  formatSlot.installed = installed;
  formatSlot.generation += 1;
  rememberSlot(formatSlot);
}
