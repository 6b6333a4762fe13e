// The page's own shortcuts. Command and Control both count, on every platform.
import { closeDrawers } from './columns.js';
import { panelOpen } from './dialog.js';
import { activeDoc, isStructured } from './documents.js';
import { exportIsOpen } from './export-state.js';
import { openFiles } from './files.js';
import { openFind, openReplace } from './find.js';
import { dismissMenu, menuOpen } from './more-menu.js';
import { showCommands } from './palette.js';
import { formatDocument } from './plugin-center.js';
import { downloadDoc, saveDocument } from './save.js';
import { shell } from './state.js';


// Registered after the slash menu's listener, which takes its own keys first.
export function wireGlobalKeys() {
  document.addEventListener('keydown', onKey);
}

function onKey(event) {
  // A key some handler before this one took, such as the export popover's
  // Escape, is no shortcut.
  if (event.isComposing || event.keyCode === 229 || event.defaultPrevented) return;
  if (event.key === 'Escape') {
    onEscape();
    return;
  }
  if (!(event.metaKey || event.ctrlKey) || panelOpen()) return;
  const doc = activeDoc();
  const key = event.key.toLowerCase();
  if (event.shiftKey && key === 'f' && doc && isStructured(doc)) {
    event.preventDefault();
    formatDocument(doc);
    return;
  }
  // Inside an editor its own keymap opens find; these keys reach here from
  // the rest of the page. ⌥⌘F is replace on macOS, Ctrl+H elsewhere.
  if (doc && !event.shiftKey && (event.code === 'KeyF' || (event.code === 'KeyH' && event.ctrlKey))) {
    event.preventDefault();
    if (event.code === 'KeyH' || event.altKey) openReplace();
    else openFind();
    return;
  }
  if (key !== 'k' && key !== 'o' && key !== 's') return;
  event.preventDefault();
  if (key === 'k') showCommands();
  else if (key === 'o') openFiles();
  else if (shell.desktop && event.shiftKey && doc) saveDocument(doc, true);
  else downloadDoc();
}

// The export popover closes itself.
function onEscape() {
  if (panelOpen() || exportIsOpen()) return;
  if (menuOpen()) dismissMenu();
  else closeDrawers();
}
