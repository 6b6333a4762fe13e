// Brings a saved state to a text changed elsewhere with one change over the
// differing middle, so selection, history and decorations are mapped, not
// reset, and one undo restores the saved text. Answers the new state and the
// changes made, for mapping what else was saved with the state.
export function catchUp(state, source) {
  const old = state.doc.toString();
  const text = state.toText(source).toString();
  if (old === text) return { state, changes: state.changes() };
  const shorter = Math.min(old.length, text.length);
  let prefix = 0;
  while (prefix < shorter && old.charCodeAt(prefix) === text.charCodeAt(prefix)) prefix += 1;
  let suffix = 0;
  while (suffix < shorter - prefix
    && old.charCodeAt(old.length - 1 - suffix) === text.charCodeAt(text.length - 1 - suffix)) suffix += 1;
  const insert = text.slice(prefix, text.length - suffix);
  const transaction = state.update({ changes: { from: prefix, to: old.length - suffix, insert } });
  return { state: transaction.state, changes: transaction.changes };
}
