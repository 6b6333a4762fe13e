// Live-preview decorations of the writing editor, rebuilt for the visible
// ranges whenever what they depend on changes. While an input method
// composes they are only mapped, so the text under composition is left
// alone; the refresh after composition end rebuilds them.
import { syntaxTree } from '@codemirror/language';
import { searchPanelOpen } from '@codemirror/search';
import { ViewPlugin } from '@codemirror/view';
import { buildDecorations } from './decorations.js';
import { refreshEffect } from './refresh.js';

function refreshed(update) {
  return update.transactions.some((tr) => tr.effects.some((effect) => effect.is(refreshEffect)));
}

// A new tree means the background parser made progress; the find panel
// decides whether a selected match shows its syntax.
function needsRebuild(update) {
  return update.docChanged || update.selectionSet || update.viewportChanged || update.focusChanged
    || syntaxTree(update.state) !== syntaxTree(update.startState) || refreshed(update)
    || searchPanelOpen(update.state) !== searchPanelOpen(update.startState);
}

// `media` is the document's attachment map, read at every rebuild.
export function livePreview(media) {
  return ViewPlugin.define((view) => ({
    decorations: buildDecorations(view, media),
    update(update) {
      if (update.view.composing) this.decorations = this.decorations.map(update.changes);
      else if (needsRebuild(update)) this.decorations = buildDecorations(update.view, media);
    },
  }), { decorations: (plugin) => plugin.decorations });
}
