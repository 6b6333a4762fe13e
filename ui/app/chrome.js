// The toolbar fades while the user types and comes back once typing pauses.
import { view } from './view.js';

const typingPause = 1700;

export function showChrome() {
  clearTimeout(view.chromeTimer);
  view.chromeTimer = null;
  document.getElementById('workspace').classList.remove('typing');
}

export function trackTyping() {
  const workspace = document.getElementById('workspace');
  if (!workspace.querySelector('.cm-content:focus')) return;
  // Adding a class it has still rewrites the attribute, which WebKit restyles.
  if (!workspace.classList.contains('typing')) workspace.classList.add('typing');
  clearTimeout(view.chromeTimer);
  view.chromeTimer = setTimeout(showChrome, typingPause);
}
