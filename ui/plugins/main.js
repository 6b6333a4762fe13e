// The plugin manager.
window.VessaPlugins = Object.freeze({});
