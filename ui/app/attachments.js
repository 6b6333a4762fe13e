// Loads a record's attachment data in the background. Nothing to load until
// attachments can be inserted.
export function hydrateDocumentMedia() {}
export function chooseMedia() {}
