// The limits a stored workspace keeps to, with the texts the host gives for
// them, so a workspace kept by the browser holds what the host would accept.
export const workspaceLimit = 64 * 1024 * 1024;
const tabLimit = 256;
const sourceLimit = 8 * 1024 * 1024;
const nameLimit = 1024;
const mediaLimit = 64;
const mediaNameLimit = 512;

export const tooManyTabs = '打开的文档过多，无法恢复整个工作区';
export const draftTooLarge = '草稿超过恢复上限';
export const workspaceTooLarge = '工作区恢复数据超过 64 MiB';

const mediaKinds = new Map([
  ['image/png', 'image'], ['image/jpeg', 'image'], ['image/gif', 'image'], ['image/webp', 'image'],
  ['image/avif', 'image'], ['audio/mpeg', 'audio'], ['audio/wav', 'audio'], ['audio/mp4', 'audio'],
  ['audio/ogg', 'audio'], ['audio/x-m4a', 'audio'],
]);
const mediaId = /^[0-9a-f]{64}$/;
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
    && mediaKinds.has(type) && mediaKinds.get(type) === kind
    && typeof name === 'string' && name !== '' && !exceedsBytes(name, mediaNameLimit) && !forbiddenInName.test(name);
}

function checkTab(tab) {
  const source = tab.source ?? null;
  const fits = (source === null || (!exceedsBytes(source, sourceLimit) && !source.includes('\0')))
    && !exceedsBytes(tab.name, nameLimit)
    && tab.media.length <= mediaLimit && tab.media.every(validMedia);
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
