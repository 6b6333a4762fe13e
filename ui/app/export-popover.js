// The export popover; its content is built by the export flow.
export function hideExportPopover() {
  const popover = document.getElementById('export-popover');
  if (popover.matches(':popover-open')) popover.hidePopover();
}
