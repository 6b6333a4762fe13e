// The grid's row and column menu: a light-dismiss popover with one button
// per deletion, placed at the pointer or under the element it was opened on.

// Space kept between the menu and the window's edges.
const edge = 6;

export function createGridMenu() {
  const menu = document.createElement('div');
  menu.className = 'md-grid-menu';
  menu.popover = 'auto';
  menu.setAttribute('role', 'group');
  menu.setAttribute('aria-label', '表格操作');
  menu.tabIndex = -1;
  return menu;
}

// `items` are {label, disabled, run}; `event` is the key or context-menu
// event that asked for the menu, `anchor` the element it concerns.
export function openGridMenu(menu, items, event, anchor) {
  event.preventDefault();
  if (menu.matches(':popover-open')) menu.hidePopover();
  menu.replaceChildren(...items.map(({ label, disabled, run }) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.disabled = disabled;
    // Reported first, while the focus is still inside the grid; an owner
    // that redraws removes the menu with the old grid.
    button.addEventListener('click', () => {
      run();
      if (menu.matches(':popover-open')) menu.hidePopover();
    });
    return button;
  }));
  const pointer = event.type === 'contextmenu';
  const rect = anchor.getBoundingClientRect();
  const x = pointer ? event.clientX : rect.left;
  const y = pointer ? event.clientY : rect.bottom;
  menu.showPopover();
  const { width, height } = menu.getBoundingClientRect();
  menu.style.left = `${Math.max(edge, Math.min(x, window.innerWidth - width - edge))}px`;
  menu.style.top = `${Math.max(edge, Math.min(y, window.innerHeight - height - edge))}px`;
  const first = menu.querySelector('button:enabled');
  (first ?? menu).focus({ preventScroll: true });
}
