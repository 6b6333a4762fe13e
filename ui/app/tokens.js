// Formatter tokens come from a worker: only runs of the text, in the code-*
// class family, are drawn; anything else is left out rather than stopping a
// pane. Read by the preview and by the text-only editor.
const rolePattern = /^code-[a-z-]+$/;

function isRun(token, length) {
  if (token === null || typeof token !== 'object') return false;
  const { index, value, role } = token;
  return typeof value === 'string' && value !== '' && Number.isInteger(index) && index >= 0
    && index + value.length <= length && typeof role === 'string' && rolePattern.test(role);
}

export function tokenRuns(tokens, length) {
  return Array.isArray(tokens) ? tokens.filter((token) => isRun(token, length)) : [];
}
