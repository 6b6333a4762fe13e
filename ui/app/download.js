// Hands a generated file to the user: the host's save panel on the desktop, a
// download in the browser.
import { el } from './dom.js';
import { singleFlight } from './single-flight.js';
import { shell } from './state.js';
import { flash } from './toast.js';

// Long enough for the browser to have started reading the data.
const revokeDelay = 30000;

export async function download(blob, name) {
  if (!shell.desktop) {
    downloadInBrowser(blob, name);
    return;
  }
  await singleFlight(async () => {
    // False: the save panel was dismissed.
    if (await shell.desktop.exportBlob(blob, name)) flash(`已保存 ${name}`);
  });
}

function downloadInBrowser(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = el('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), revokeDelay);
}
