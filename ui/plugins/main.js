// The plugin manager: plugin slots, format resolution, plugin changes, the
// formatter's request entry points and the export runner.
import { configure } from './configure.js';
import { runExport } from './export-runner.js';
import { resolveFormat, supported } from './formats.js';
import { initialize } from './installed.js';
import { list } from './list.js';
import { formatText, projectText } from './requests.js';

window.VessaPlugins = Object.freeze({
  initialize, list, supported, resolveFormat, formatText, projectText, configure, runExport,
});
