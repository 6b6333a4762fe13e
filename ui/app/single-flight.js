// Desktop file actions wait for the host one at a time: a request made while
// one is pending is dropped without a word. Failures are shown as they are.
import { shell } from './state.js';
import { flash } from './toast.js';

export async function singleFlight(action) {
  if (shell.fileActionPending) return;
  shell.fileActionPending = true;
  try {
    await action();
  } catch (failure) {
    flash(String(failure));
  } finally {
    shell.fileActionPending = false;
  }
}
