// One tab of the page owns the browser workspace at a time: it holds a Web
// Lock for as long as it lives, and it alone restores and checkpoints. Other
// tabs reach it over a broadcast channel of the same name. Without Web Locks,
// and in the desktop window, the one page owns it.
import { shell } from './state.js';

const lockName = 'vessa-markdown-workspace';
const channel = !shell.desktop && navigator.locks ? new BroadcastChannel(lockName) : null;

let owned = !channel;
let release = null;
let letGoHandler = null;

export function ownsWorkspace() {
  return owned;
}

// Called on the owner when another tab asks for the workspace.
export function onLetGoRequested(handler) {
  letGoHandler = handler;
}

channel?.addEventListener('message', ({ data }) => {
  if (!owned) return;
  if (data === 'who-owns') channel.postMessage('owned');
  if (data === 'let-go') letGoHandler?.();
});

// Resolves once the lock is held (true) or the request was given up (false).
// The lock stays held until `releaseWorkspace`. Chromium does not always drop
// a request aborted while it is still on its way, so a grant that comes after
// giving up is let go at once.
function hold(signal) {
  return new Promise((resolve) => {
    signal?.addEventListener('abort', () => resolve(false));
    navigator.locks.request(lockName, { signal }, () => {
      if (signal?.aborted) return undefined;
      owned = true;
      // Tabs that asked before this one held the lock get their answer now.
      channel.postMessage('owned');
      resolve(true);
      return new Promise((done) => {
        release = done;
      });
    }).catch(() => resolve(false));
  });
}

// At start: the lock is taken unless a living owner answers first. Waiting
// for the lock rather than only trying it lets a reloaded owner take it back
// even while its previous page is still letting go.
export function claimWorkspace() {
  if (!channel) return Promise.resolve(true);
  const answered = new AbortController();
  const listen = ({ data }) => {
    if (data === 'owned') answered.abort();
  };
  channel.addEventListener('message', listen);
  channel.postMessage('who-owns');
  return hold(answered.signal).finally(() => channel.removeEventListener('message', listen));
}

// Asks the owner to let go and waits for the lock. An owner that takes the
// lock meanwhile announces itself and is asked again.
export function takeWorkspace() {
  const askAgain = ({ data }) => {
    if (data === 'owned') channel.postMessage('let-go');
  };
  channel.addEventListener('message', askAgain);
  channel.postMessage('let-go');
  return hold().finally(() => channel.removeEventListener('message', askAgain));
}

export function releaseWorkspace() {
  owned = false;
  release?.();
  release = null;
}
