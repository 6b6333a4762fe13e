// Plugin changes: install, remove, enable, disable. Only the formatter has a
// package to fetch or delete; a failure there leaves the slot as it was.
import { installBrowserPackage, removeBrowserPackage } from './browser-package.js';
import { rememberSlot } from './preferences.js';
import { formatSlot, slots } from './slots.js';
import { stopWorker } from './worker.js';

async function changePackage(installed) {
  const desktop = window.VessaDesktop;
  if (desktop) await (installed ? desktop.installFormatter() : desktop.removeFormatter());
  else if (installed) await installBrowserPackage();
  else removeBrowserPackage();
}

export async function configure(id, changes) {
  const slot = slots.get(id);
  if (!slot) return;
  const { installed, enabled } = changes;
  if (slot === formatSlot && installed !== undefined && installed !== slot.installed) await changePackage(installed);
  if (installed !== undefined) slot.installed = installed;
  if (enabled !== undefined) slot.enabled = enabled;
  slot.generation += 1;
  if (slot === formatSlot) stopWorker('格式插件已变化');
  for (const job of slot.jobs) job.abort();
  rememberSlot(slot);
}
