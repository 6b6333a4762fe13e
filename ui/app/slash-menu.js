// The slash menu's element and the query it shows. Kept apart from the
// scheduling so the dialog can hide the menu without depending on the
// commands that open dialogs.
import { el, icon } from './dom.js';

// Space kept between the menu and the window's edges, and between the menu
// and the cursor line.
const edge = 8;
const gap = 7;

export const slash = {
  // {from, to, query, rect, key, choices} while the menu is shown.
  match: null,
  // Key of the query last dismissed with Escape.
  dismissed: null,
  index: 0,
  frame: null,
};

const menu = () => document.getElementById('slash-menu');

export function hideSlash(dismiss = false) {
  if (dismiss && slash.match) slash.dismissed = slash.match.key;
  slash.match = null;
  menu().hidden = true;
}

export function selectSlash(index) {
  const options = [...menu().children];
  slash.index = ((index % options.length) + options.length) % options.length;
  options.forEach((option, position) => option.setAttribute('aria-selected', String(position === slash.index)));
  options[slash.index].scrollIntoView({ block: 'nearest' });
}

// A new query gets fresh entries and starts at the first; the same query
// moving on screen keeps them and the selection.
export function showSlash(match, apply) {
  const node = menu();
  if (match.key !== slash.match?.key) {
    node.replaceChildren(...match.choices.map((command) => option(command, apply)));
    slash.index = 0;
  }
  slash.match = match;
  node.hidden = false;
  place(node, match.rect);
  selectSlash(slash.index);
}

// Pressing an entry must not take the focus from the editor, or the query
// it applies to would vanish before the click.
function option(command, apply) {
  const node = el('button', 'slash-option');
  node.type = 'button';
  node.tabIndex = -1;
  node.setAttribute('role', 'option');
  node.append(icon(command.icon), el('span', '', command.label));
  node.addEventListener('mousedown', (event) => event.preventDefault());
  node.addEventListener('click', () => apply(command));
  return node;
}

// Below the cursor, or above it when the window has no room below.
function place(node, rect) {
  const { width, height } = node.getBoundingClientRect();
  const left = Math.min(rect.left, window.innerWidth - width - edge);
  const below = rect.bottom + height + 2 * gap < window.innerHeight;
  const top = below ? rect.bottom + gap : rect.top - height - gap;
  node.style.left = `${Math.max(edge, left)}px`;
  node.style.top = `${Math.max(edge, top)}px`;
}
