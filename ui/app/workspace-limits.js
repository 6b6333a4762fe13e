// The limits a stored workspace keeps to, with the texts the host gives for
// them, so a workspace kept by the browser holds what the host would accept.
import { kindOfType, maxMediaPerDocument } from './media-checks.js';

export const workspaceLimit = 64 * 1024 * 1024;
const tabLimit = 256;
const sourceLimit = 8 * 1024 * 1024;
const nameLimit = 1024;
const mediaNameLimit = 512;

export const tooManyTabs = '打开的文档过多，无法恢复整个工作区';
export const draftTooLarge = '草稿超过恢复上限';
export const workspaceTooLarge = '工作区恢复数据超过 64 MiB';

// The browser store names its records by 16 random bytes in hexadecimal.
const mediaId = /^[0-9a-f]{32}$/;
const forbiddenInName = /[\0\n\r/<>[\]\\]/;

// Most texts are far from a limit by their length alone; only the rest pay
// for an encoding.
export function exceedsBytes(text, limit) {
  if (text.length > limit) return true;
  if (text.length * 3 <= limit) return false;
  return new TextEncoder().encode(text).length > limit;
}

function validMedia({ id, name, type, kind }) {
  return typeof id === 'string' && mediaId.test(id)
    && typeof type === 'string' && kindOfType(type) === kind
    && typeof name === 'string' && name !== '' && !exceedsBytes(name, mediaNameLimit) && !forbiddenInName.test(name);
}

function checkTab(tab) {
  const source = tab.source ?? null;
  const fits = (source === null || (!exceedsBytes(source, sourceLimit) && !source.includes('\0')))
    && !exceedsBytes(tab.name, nameLimit)
    && tab.media.length <= maxMediaPerDocument && tab.media.every(validMedia);
  if (!fits) throw new Error(draftTooLarge);
}

// The snapshot as the JSON text to store, or the error of the first limit it
// breaks.
export function workspaceText(snapshot) {
  if (snapshot.tabs.length > tabLimit) throw new Error(tooManyTabs);
  for (const tab of snapshot.tabs) checkTab(tab);
  const text = JSON.stringify(snapshot);
  if (exceedsBytes(text, workspaceLimit)) throw new Error(workspaceTooLarge);
  return text;
}
