// Files handed to the host from outside (the command line, a later launch, a
// drop on the window) wait there until the page asks for them: once the
// start-up has rendered the restored workspace, and again on each
// "desktop-open-files". A request that meets another file action in flight
// waits for it to end instead of being dropped.
import { openHostResult } from './files.js';
import { singleFlight } from './single-flight.js';
import { shell, waitingForFileActions } from './state.js';
import { flash } from './toast.js';

let started = false;

export function wireHandedFiles() {
  shell.desktop?.listen('desktop-open-files', requestHandedFiles).catch((failure) => flash(String(failure)));
}

// The mark tells when the start-up is over: files from the command line are
// open, and no file action holds back the user's first one.
export async function startHandedFiles() {
  if (!shell.desktop) return;
  started = true;
  await requestHandedFiles();
  performance.mark('handed-files-opened');
}

const openHanded = waitingForFileActions(() => singleFlight(async () => openHostResult(await shell.desktop.openHanded())));

async function requestHandedFiles() {
  if (started) await openHanded();
}
