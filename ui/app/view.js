// What the content area shows now, and the view state around it.
export const view = {
  // The record and view kind ("large" or the record's mode) last built.
  renderedDoc: null,
  renderedMode: null,
  // {doc, view} while the writing editor is mounted.
  writingEditor: null,
  // {doc, view, diagnostic, previewTimer} while a source editor is mounted.
  sourceView: null,
  // Refreshes preview, metrics and inspector once typing pauses.
  previewTimer: null,
  sidebar: true,
  outline: false,
  chromeTimer: null,
  // While it matches, the sidebar and the inspector are drawers.
  mobile: window.matchMedia('(max-width: 760px)'),
};

// The mounted editor, writing or source, that shows `doc`, if any.
export function editorShowing(doc) {
  return [view.writingEditor, view.sourceView].find((shown) => shown?.doc === doc);
}

// Rebuild delay after the last keystroke.
export const previewDelay = 240;
