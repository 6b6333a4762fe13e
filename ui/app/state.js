// State shared by the shell's modules. Everything else a module needs from
// another is imported by name.

export const maxFileBytes = 8 * 1024 * 1024;
export const largeThreshold = 393216;
export const markdownPreviewLimit = 64000;
export const previewLineLimit = 1600;
export const windowLines = 240;
// Characters shown by the structured and plain-text previews.
export const previewCharacters = 24000;

export const shell = {
  // The host bridge; absent in browser mode.
  desktop: window.VessaDesktop ?? null,
  docs: new Map(),
  tabs: [],
  activeId: null,
  sequence: 0,
  fileActionPending: false,
};
