// The plugin manager: plugin slots, format resolution, plugin changes and the
// formatter's request entry points.
import { configure } from './configure.js';
import { resolveFormat, supported } from './formats.js';
import { initialize } from './installed.js';
import { list } from './list.js';
import { formatText, projectText } from './requests.js';

window.VessaPlugins = Object.freeze({ initialize, list, supported, resolveFormat, formatText, projectText, configure });
