// The "more" menu in the title bar: a disclosure element that closes on a
// choice, on a click elsewhere and on Escape.
import { panelOpen } from './dialog.js';

const menu = () => document.getElementById('toolbar-menu');

export function menuOpen() {
  return menu().open;
}

// Focus left inside a closed menu would be lost; a dialog opened from the
// menu keeps its own.
export function closeMenu() {
  const hadFocus = menu().contains(document.activeElement);
  menu().open = false;
  if (hadFocus && !panelOpen()) menu().querySelector('summary').focus();
}

// Bubbling, so a chosen item has run its action before the menu closes.
export function wireMoreMenu() {
  document.addEventListener('click', (event) => {
    if (!menuOpen()) return;
    const inside = menu().contains(event.target);
    if (inside && !event.target.closest('#toolbar-menu-items button')) return;
    closeMenu();
  });
}

// Escape: the menu goes, the focus returns to where it was opened from.
export function dismissMenu() {
  closeMenu();
  menu().querySelector('summary').focus();
}
