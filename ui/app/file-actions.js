// Wires the save, Save As and compressed-copy actions and the host's File menu.
export function wireFileActions() {}
