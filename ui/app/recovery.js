// Workspace checkpoints: debounced after changes, written at once on request,
// with at most one write in flight.
import { writeBrowserWorkspace } from './browser-workspace.js';
import { workspaceSnapshot } from './recovery-snapshot.js';
import { shell } from './state.js';
import { flash } from './toast.js';

// A burst of changes is written this long after its first change.
const recoveryDelay = 420;

// Off until the start-up restore has rendered: nothing may overwrite the
// stored workspace before it has been read back.
export let recoveryReady = false;
let recoveryTimer = null;
let checkpoint = null;
let checkpointRequested = false;
let reportedRecoveryError = false;

export function enableRecovery() {
  recoveryReady = true;
}

// Writes the last checkpoint of a tab that hands the workspace over; later
// changes stay in the tab. Writes nothing before the start-up restore has
// rendered, when the stored workspace is still the one to keep.
export async function stopRecovery() {
  // Requested while still enabled, so it goes out; nothing is scheduled after it.
  const last = flushRecovery();
  recoveryReady = false;
  await last;
}

// Changes made since the last checkpoint went out are waiting for the timer.
export function recoveryScheduled() {
  return recoveryTimer !== null;
}

export function scheduleRecovery() {
  if (!recoveryReady || recoveryTimer !== null) return;
  recoveryTimer = setTimeout(timedFlush, recoveryDelay);
}

function timedFlush() {
  recoveryTimer = null;
  // An open, save or close in progress gets to finish before the snapshot.
  if (shell.fileActionPending) {
    scheduleRecovery();
    return;
  }
  flushRecovery().then(
    () => {
      reportedRecoveryError = false;
    },
    (failure) => {
      if (reportedRecoveryError) return;
      reportedRecoveryError = true;
      flash(`无法保存恢复数据 · ${String(failure)}`);
    },
  );
}

export async function flushRecovery() {
  clearTimeout(recoveryTimer);
  recoveryTimer = null;
  if (!recoveryReady) return;
  checkpointRequested = true;
  checkpoint ??= sendCheckpoints();
  await checkpoint;
}

// Requests made while a checkpoint is in flight collapse into one more, sent
// with the snapshot of the moment it goes out. A failure ends the loop; what
// is left over goes with the next flush.
async function sendCheckpoints() {
  try {
    while (checkpointRequested) {
      checkpointRequested = false;
      const snapshot = workspaceSnapshot();
      await (shell.desktop ? shell.desktop.checkpoint(snapshot) : writeBrowserWorkspace(snapshot));
    }
  } finally {
    checkpoint = null;
  }
}
