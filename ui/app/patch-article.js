// Brings the shown article up to a freshly built one while keeping the blocks
// that did not change, so a refresh after typing lays out only what changed
// instead of the whole preview.

// The blocks before and after the changed run are kept; the run between is
// swapped for the fresh blocks.
export function patchArticle(shown, fresh) {
  const old = [...shown.childNodes];
  const next = [...fresh.childNodes];
  const swaps = [];
  const same = (at, from) => sameBlock(old[at], next[from], swaps);
  let start = 0;
  while (start < old.length && start < next.length && same(start, start)) start += 1;
  let end = 0;
  while (end < old.length - start && end < next.length - start && same(old.length - 1 - end, next.length - 1 - end)) {
    end += 1;
  }
  const anchor = old[old.length - end] ?? null;
  for (const node of old.slice(start, old.length - end)) node.remove();
  const inserted = document.createDocumentFragment();
  inserted.append(...next.slice(start, next.length - end));
  shown.insertBefore(inserted, anchor);
  for (const [kept, replacement] of swaps) kept.replaceWith(replacement);
}

// Whether `kept` can stay for `replacement`. A heading whose line moved takes
// the new id and mark; an equal grid is still swapped, since its edits are
// bound to where its table stood.
function sameBlock(kept, replacement, swaps) {
  if (kept.nodeName !== replacement.nodeName) return false;
  if (/^H[1-6]$/.test(kept.nodeName)) {
    if (kept.innerHTML !== replacement.innerHTML) return false;
    kept.id = replacement.id;
    kept.className = replacement.className;
    return true;
  }
  if (!kept.isEqualNode(replacement)) return false;
  if (replacement.classList?.contains('md-grid')) swaps.push([kept, replacement]);
  return true;
}
