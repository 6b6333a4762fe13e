// The export popover under the export button: opening, positioning and every
// way of closing it. Engines without popovers show the same content in the
// dialog.
import { showChrome } from './chrome.js';
import { closePanel, showPanel } from './dialog.js';
import { activeDoc } from './documents.js';
import { buildExport } from './export-build.js';
import { exportIsOpen, exportJob, hideExportPopover, popoverSupported } from './export-state.js';

const popover = () => document.getElementById('export-popover');
const exportButton = () => document.getElementById('export-button');

export function positionExport() {
  const anchor = exportButton().getBoundingClientRect();
  popover().style.setProperty('--anchor-top', `${anchor.bottom}px`);
  popover().style.setProperty('--anchor-right', `${Math.max(12, window.innerWidth - anchor.right)}px`);
}

// `event` is the export button's click, or none from the command palette.
export function showExport(event) {
  if (!activeDoc()) return;
  const fromButton = event?.currentTarget === exportButton();
  if (exportIsOpen()) {
    // The button's own popover toggle closes it.
    if (!fromButton) hideExportPopover();
    return;
  }
  if (!popoverSupported) {
    showPanel('导出文档', (body) => buildExport(body, false), 'export-panel');
    return;
  }
  showChrome();
  closePanel();
  const body = document.getElementById('export-body');
  body.replaceChildren();
  buildExport(body, true);
  positionExport();
  // The button's own toggle opens it after this click.
  if (!fromButton) popover().showPopover({ source: exportButton() });
}

function closeToButton() {
  hideExportPopover();
  exportButton().focus();
}

// Escape closes the popover before anything else on the page sees the key.
// WebKit marks the key that ends a composition only by its key code.
function onEscape(event) {
  if (event.key !== 'Escape' || event.isComposing || event.keyCode === 229 || !exportIsOpen()) return;
  event.preventDefault();
  event.stopPropagation();
  closeToButton();
}

export function wireExport() {
  exportButton().addEventListener('click', showExport);
  if (!popoverSupported) return;
  document.getElementById('export-close').addEventListener('click', closeToButton);
  // Before the popover is gone, so a job never outlives it.
  popover().addEventListener('beforetoggle', (event) => {
    if (event.newState === 'closed') exportJob?.abort();
  });
  popover().addEventListener('toggle', () => {
    exportButton().setAttribute('aria-expanded', String(exportIsOpen()));
  });
  window.addEventListener('keydown', onEscape, true);
  window.addEventListener('resize', () => {
    if (exportIsOpen()) positionExport();
  });
}
