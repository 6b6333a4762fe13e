// The export popover; its content is built by the export flow.
export function hideExportPopover() {
  const popover = document.getElementById('export-popover');
  if (popover.matches(':popover-open')) popover.hidePopover();
}

// Opens, rebuilds or closes the popover. Placeholder until the flow is built.
export function showExport(_event) {}
