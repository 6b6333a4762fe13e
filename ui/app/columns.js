// The sidebar and inspector columns; on narrow windows they are drawers, one at
// a time, over a scrim.
import { view } from './view.js';

const workspace = () => document.getElementById('workspace');

export function updateColumns() {
  const classes = workspace().classList;
  classes.toggle('sidebar-off', !view.sidebar);
  classes.toggle('outline-off', !view.outline);
  const narrow = view.mobile.matches;
  const library = narrow ? classes.contains('mobile-library') : view.sidebar;
  const inspector = narrow ? classes.contains('mobile-outline') : view.outline;
  document.getElementById('sidebar-toggle').setAttribute('aria-expanded', String(library));
  document.getElementById('outline-toggle').setAttribute('aria-expanded', String(inspector));
  document.getElementById('library').inert = !library;
  document.getElementById('inspector').inert = !inspector;
  document.querySelector('main.editor').inert = narrow && (library || inspector);
}

export function toggleDrawer(which) {
  const name = `mobile-${which}`;
  const opening = !workspace().classList.contains(name);
  closeDrawers();
  workspace().classList.toggle(name, opening);
  document.getElementById('drawer-scrim').hidden = !opening;
  updateColumns();
}

export function closeDrawers() {
  workspace().classList.remove('mobile-library', 'mobile-outline');
  document.getElementById('drawer-scrim').hidden = true;
  if (view.mobile.matches) updateColumns();
}
