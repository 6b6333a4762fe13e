// The slash menu of the writing editor: following the query at the cursor,
// its keys, and applying the chosen command.
import { chooseMedia } from './attachments.js';
import { panelOpen } from './dialog.js';
import { exportIsOpen } from './export-state.js';
import { matchingCommands } from './slash-commands.js';
import { hideSlash, selectSlash, showSlash, slash } from './slash-menu.js';
import { chooseTableSize } from './table-chooser.js';
import { view } from './view.js';

// What a command puts around the placeholder it selects, so typing
// overwrites the placeholder.
const blocks = {
  highlight: { opening: '::: highlight amber\n', placeholder: '写下重点', closing: '\n:::\n\n' },
  math: { opening: '$$\n', placeholder: 'E = mc^2', closing: '\n$$' },
};

// The writing editor's cursor callback, and the content's scroll while the
// menu is shown. Ordinary typing away from a slash costs nothing, and the
// callbacks of one frame collapse into one update.
export function scheduleSlash(candidate = true) {
  if (!candidate && !slash.match) return;
  if (slash.frame !== null) return;
  slash.frame = requestAnimationFrame(() => {
    slash.frame = null;
    updateSlash();
  });
}

function updateSlash() {
  const editor = view.writingEditor;
  const query = editor?.view.slashQuery() ?? null;
  if (!query?.rect || overlayOpen()) {
    if (!query) slash.dismissed = null;
    hideSlash();
    return;
  }
  const key = `${editor.doc.id}:${query.from}:${query.query}`;
  const choices = matchingCommands(query.query);
  // Returning to the dismissed query must hide a menu shown for another one:
  // left up, it would apply to that other query's range.
  if (key === slash.dismissed || !choices.length) {
    hideSlash();
    return;
  }
  showSlash({ ...query, key, choices }, applySlash);
}

// A key or a click can arrive before the frame that follows the last change, so the
// shown match may be stale: bring it up to date first, or Enter would apply
// a command to a range the text no longer has.
function flushSlash() {
  if (slash.frame === null) return;
  cancelAnimationFrame(slash.frame);
  slash.frame = null;
  updateSlash();
}

function overlayOpen() {
  return panelOpen() || exportIsOpen();
}

export function applySlash(command) {
  flushSlash();
  const match = slash.match;
  const editor = view.writingEditor;
  if (!match?.choices.includes(command) || !editor) return;
  hideSlash();
  const { from, to } = match;
  if (command.id === 'image') {
    chooseMedia(editor.doc, 'image', from, to);
    return;
  }
  if (command.id === 'table') {
    chooseTableSize(editor, from, to);
    return;
  }
  const { opening, placeholder, closing } = blocks[command.id];
  const prefix = (from > 0 ? '\n\n' : '') + opening;
  const start = from + prefix.length;
  editor.view.replace(from, to, prefix + placeholder + closing, start, start + placeholder.length);
}

// Runs before the editor sees the key; every other key reaches the editor,
// whose change then updates the query.
function onSlashKey(event) {
  if (event.isComposing || event.keyCode === 229) return;
  const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
  if (!step && event.key !== 'Enter' && event.key !== 'Escape') return;
  // The menu for a slash typed moments ago may still wait for its frame.
  flushSlash();
  if (!slash.match) return;
  event.preventDefault();
  event.stopPropagation();
  if (step) selectSlash(slash.index + step);
  else if (event.key === 'Enter') applySlash(slash.match.choices[slash.index]);
  else hideSlash(true);
}

export function wireSlashMenu() {
  document.addEventListener('keydown', onSlashKey, true);
  // The menu hides while a dialog is open; once it closes, the query is
  // looked at again. The editor itself may not report the focus it gets
  // back: it never saw it go when the dialog opened and closed within moments.
  document.getElementById('panel').addEventListener('close', () => scheduleSlash());
}
