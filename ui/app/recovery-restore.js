// Rebuilds the tabs from the last stored workspace at start, while the shell
// still holds only its four samples.
import { readBrowserWorkspace } from './browser-workspace.js';
import { newDocument } from './documents.js';
import { decodeDocument } from './files.js';
import { pruneStoredMedia } from './media-load.js';
import { largeThreshold, shell } from './state.js';
import { flash } from './toast.js';

const modes = new Set(['write', 'source', 'split']);
const mediaKeys = ['id', 'name', 'type', 'kind'];

export async function restoreWorkspace() {
  let stored;
  try {
    stored = shell.desktop ? await shell.desktop.recover() : JSON.parse(await readBrowserWorkspace());
  } catch (failure) {
    flash(`暂时无法读取上次工作区 · ${String(failure)}`);
    return;
  }
  if (!Array.isArray(stored?.tabs)) return;
  const tabs = [];
  for (const tab of stored.tabs) {
    // Browser storage can hold anything; an entry without a name is no tab.
    if (typeof tab?.name !== 'string') continue;
    tabs.push(restoreTab(tab, tabs).id);
  }
  shell.tabs = tabs;
  const active = Number.isSafeInteger(stored.active) ? tabs[stored.active] : undefined;
  shell.activeId = active ?? tabs[0] ?? null;
  pruneStoredMedia();
  if (Array.isArray(stored.missing) && stored.missing.length > 0) flash(`未能重开 ${stored.missing.join('、')}`);
}

// `taken` holds the ids restored so far: a sample record takes one tab only.
function restoreTab(tab, taken) {
  const sample = tab.sample
    ? [...shell.docs.values()].find((doc) => doc.sample && doc.name === tab.name && !taken.includes(doc.id))
    : undefined;
  const decoded = typeof tab.source === 'string' ? tab.source : sample?.initial ?? '';
  const { source, bom, newline } = decodeDocument(decoded);
  const doc = sample ?? newDocument(tab.name, source);
  Object.assign(doc, {
    source,
    bom,
    newline,
    large: new TextEncoder().encode(decoded).length >= largeThreshold,
    mode: modes.has(tab.mode) ? tab.mode : 'source',
    line: Number.isSafeInteger(tab.line) && tab.line > 0 ? tab.line : 1,
    recoveredDirty: Boolean(tab.dirty),
    sample: Boolean(tab.sample),
  });
  // Only the host hands out sessions; a browser has none to bind to.
  if (shell.desktop && typeof tab.nativeId === 'number') doc.nativeId = tab.nativeId;
  else delete doc.nativeId;
  for (const entry of Array.isArray(tab.media) ? tab.media : []) {
    if (!mediaKeys.every((key) => typeof entry?.[key] === 'string' && entry[key] !== '')) continue;
    const { id, name, type, kind } = entry;
    doc.media.set(`./assets/${name}`, { id, name, type, kind });
  }
  return doc;
}
