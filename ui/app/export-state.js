// The export popover's open state and its running job. Kept apart from the
// flow so that opening a document or a dialog can close the popover without
// depending on what the popover builds.

// Engines without the popover interface get the export dialog instead.
export const popoverSupported = typeof HTMLElement.prototype.showPopover === 'function';

// The controller of the popover's running generation, or null.
export let exportJob = null;

export function setExportJob(job) {
  exportJob = job;
}

const popover = () => document.getElementById('export-popover');

export function exportIsOpen() {
  return popoverSupported && popover().matches(':popover-open');
}

// Closing cancels the running job (the popover's beforetoggle listener).
export function hideExportPopover() {
  if (exportIsOpen()) popover().hidePopover();
}
