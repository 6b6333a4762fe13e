// One slot per catalog plugin, in catalog order, with its installed and
// enabled state.
import { savedPreference } from './preferences.js';

// What the export runner needs beyond the catalog entry. The writers are
// named, not referenced: their scripts load only when an export runs.
const exportExtras = {
  pdf: { shortLabel: 'PDF', path: 'export/pdf.js', writer: 'VessaWritePDF', mime: 'application/pdf' },
  docx: {
    shortLabel: 'DOCX',
    path: 'export/docx.js',
    writer: 'VessaWriteDOCX',
    mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  },
};

function createSlot(entry) {
  const saved = savedPreference(entry.id);
  return {
    descriptor: Object.freeze({ ...entry, ...exportExtras[entry.id] }),
    // The formatter's saved state is not trusted: only the host or the
    // browser cache can tell whether its package is there.
    installed: !entry.remote && saved?.installed !== false,
    enabled: saved?.enabled !== false,
    generation: 0,
    jobs: new Set(),
  };
}

export const slots = new Map(window.VessaPluginCatalog.map((entry) => [entry.id, createSlot(entry)]));

export const formatSlot = [...slots.values()].find((slot) => slot.descriptor.remote);
