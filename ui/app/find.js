// Find and replace in the active editor. Placeholders until they are built.
export function openFind() {}

export function openReplace() {}
