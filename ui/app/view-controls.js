// Wires the controls of the view: the mode switch, the column toggles, the
// scrim, the scroll shadow and the move between wide and narrow windows.
import { closeDrawers, toggleDrawer, updateColumns } from './columns.js';
import { activeDoc } from './documents.js';
import { refreshInspector } from './inspector.js';
import { closeMenu } from './more-menu.js';
import { render } from './render.js';
import { scheduleSlash } from './slash.js';
import { view } from './view.js';

// Scrollers whose offset decides the shadow under the title bar.
const scrollers = '.cm-scroller, .paper-scroll, textarea#source';

export function wireViewControls() {
  document.getElementById('modes').addEventListener('click', switchMode);
  document.getElementById('sidebar-toggle').addEventListener('click', () => {
    if (view.mobile.matches) {
      toggleDrawer('library');
      return;
    }
    view.sidebar = !view.sidebar;
    updateColumns();
  });
  document.getElementById('outline-toggle').addEventListener('click', () => {
    if (view.mobile.matches) toggleDrawer('outline');
    else {
      view.outline = !view.outline;
      updateColumns();
    }
    refreshInspector();
  });
  document.getElementById('drawer-scrim').addEventListener('click', closeDrawers);
  document.getElementById('content').addEventListener('scroll', showScrollShadow, true);
  view.mobile.addEventListener('change', placeViewActions);
  placeViewActions();
}

function switchMode(event) {
  const mode = event.target.closest('button[data-mode]')?.dataset.mode;
  const doc = activeDoc();
  if (!mode || !doc || doc.large) return;
  doc.mode = mode;
  render();
  if (view.writingEditor?.doc === doc) view.writingEditor.view.focus();
  else view.sourceView?.view.focus();
}

function showScrollShadow(event) {
  if (!event.target.matches?.(scrollers)) return;
  document.getElementById('workspace').classList.toggle('has-scroll', event.target.scrollTop > 2);
  if (!document.getElementById('slash-menu').hidden) scheduleSlash();
}

// Narrow windows keep the view actions in the "more" menu, with their labels.
function placeViewActions() {
  closeMenu();
  const actions = document.getElementById('view-actions');
  if (view.mobile.matches) document.getElementById('toolbar-menu-items').prepend(actions);
  else document.getElementById('desktop-controls').append(actions);
  closeDrawers();
  updateColumns();
}
