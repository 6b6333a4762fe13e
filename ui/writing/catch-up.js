// Brings a saved state to a text changed elsewhere with one change over the
// differing middle, so selection, history and decorations are mapped, not
// reset, and one undo restores the saved text.
export function catchUp(state, source) {
  const old = state.doc.toString();
  const text = state.toText(source).toString();
  if (old === text) return state;
  const shorter = Math.min(old.length, text.length);
  let prefix = 0;
  while (prefix < shorter && old.charCodeAt(prefix) === text.charCodeAt(prefix)) prefix += 1;
  let suffix = 0;
  while (suffix < shorter - prefix
    && old.charCodeAt(old.length - 1 - suffix) === text.charCodeAt(text.length - 1 - suffix)) suffix += 1;
  const insert = text.slice(prefix, text.length - suffix);
  return state.update({ changes: { from: prefix, to: old.length - suffix, insert } }).state;
}
