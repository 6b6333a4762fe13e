// The draft attachment store.
window.VessaAssets = Object.freeze({});
