// The bridge to the desktop host.
window.VessaDesktop = Object.freeze({});
