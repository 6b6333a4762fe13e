// The formatter's script text: read and checked by the host in desktop mode,
// taken from the browser cache otherwise.
import { browserPackageText } from './browser-package.js';

export function packageText() {
  const desktop = window.VessaDesktop;
  return desktop ? desktop.readFormatter() : browserPackageText();
}
