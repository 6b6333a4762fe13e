// The export content model: a document as a flat list of blocks.
window.VessaExportContent = Object.freeze({});
