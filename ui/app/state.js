// State shared by the shell's modules. Everything else a module needs from
// another is imported by name.

export const maxFileBytes = 8 * 1024 * 1024;
export const largeThreshold = 393216;
export const markdownPreviewLimit = 64000;
export const previewLineLimit = 1600;
export const windowLines = 240;
// Characters shown by the structured and plain-text previews.
export const previewCharacters = 24000;

let fileActionPending = false;
const afterFileActionCallbacks = [];

export const shell = {
  // The host bridge; absent in browser mode.
  desktop: window.VessaDesktop ?? null,
  docs: new Map(),
  tabs: [],
  activeId: null,
  sequence: 0,
  // Set while a file action waits for the host (opening, saving, closing).
  get fileActionPending() {
    return fileActionPending;
  },
  set fileActionPending(pending) {
    fileActionPending = pending;
    if (!pending) for (const callback of afterFileActionCallbacks.splice(0)) queueMicrotask(callback);
  },
};

// Resolves once no file action is in flight, one that starts meanwhile included.
export async function fileActionsDone() {
  while (fileActionPending) await new Promise((resolve) => afterFileActionCallbacks.push(resolve));
}

// `action` as a request that waits for a file action in flight instead of
// meeting it; requests made while one waits are that one.
export function waitingForFileActions(action) {
  let waiting = null;
  const request = () => {
    if (!fileActionPending) return action();
    waiting ??= fileActionsDone().then(() => {
      waiting = null;
      return request();
    });
    return waiting;
  };
  return request;
}
