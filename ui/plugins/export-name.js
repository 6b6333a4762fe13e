// An exported file's name: the document's name without its last extension,
// then the format's. Shared by the runner and the export popover.
export function exportName(name, id) {
  return `${name.replace(/\.[^.]*$/, '')}.${id}`;
}
