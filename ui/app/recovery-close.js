// The two moments a checkpoint is written without waiting: the page is
// hidden, and the window is about to close.
import { flushRecovery, recoveryScheduled } from './recovery.js';
import { shell, waitingForFileActions } from './state.js';
import { flash } from './toast.js';

export function wireRecovery() {
  shell.desktop?.listen('desktop-close', closeWindow).catch((failure) => flash(String(failure)));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && !shell.fileActionPending) flushRecovery().catch(() => {});
  });
}

// The host refuses every close request and asks the page instead; the window
// ends only once the last checkpoint is stored. A request that meets an open,
// save or insertion in flight is kept until that ends: nobody asks twice.
const closeWindow = waitingForFileActions(async () => {
  shell.fileActionPending = true;
  try {
    // Keys typed just before the request can reach the page while the
    // checkpoint is on its way: write again until it holds them all.
    do {
      await flushRecovery();
    } while (recoveryScheduled());
    await shell.desktop.close();
  } catch (failure) {
    flash(`暂时无法保存恢复数据 · ${String(failure)}`);
  } finally {
    shell.fileActionPending = false;
  }
});
