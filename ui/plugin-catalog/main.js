// The built-in plugin catalog.
window.VessaPluginCatalog = Object.freeze([]);
