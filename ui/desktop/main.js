// The bridge to the desktop host. Only a page inside the host has one; in a
// plain browser the global stays undefined and the shell works without it.
import { createBridge } from './bridge.js';

if (window.VessaHost) window.VessaDesktop = createBridge(window.VessaHost);
