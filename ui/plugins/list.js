// The plugins offered to the plugin centre and the export popover.
import { slots } from './slots.js';

export function list(kind, includeUninstalled = false) {
  return [...slots.values()]
    .filter((slot) => (!kind || slot.descriptor.kind === kind) && (slot.installed || includeUninstalled))
    .map(({ descriptor, installed, enabled }) => ({
      ...descriptor,
      installed,
      enabled,
      label: kind === 'export' ? descriptor.shortLabel ?? descriptor.label : descriptor.label,
    }));
}
