// The built-in plugin catalog: the entries of plugins/catalog.json, the same
// text the host compiles in, frozen all the way down.
import { plugins } from '../../plugins/catalog.json';

function deepFreeze(value) {
  if (value && typeof value === 'object') Object.values(value).forEach(deepFreeze);
  return Object.freeze(value);
}

window.VessaPluginCatalog = deepFreeze(plugins);
