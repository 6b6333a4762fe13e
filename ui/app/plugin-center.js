// The plugin centre and the format action. Placeholders until they are built:
// the controls that call them are wired already.
export function showPlugins() {}

export function formatDocument(_doc) {}

export function refreshFormatControls() {}
