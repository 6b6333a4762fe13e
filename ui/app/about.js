// The "about" dialog.
import { showPanel } from './dialog.js';
import { el } from './dom.js';
import { shell } from './state.js';

export function showAbout() {
  const text = shell.desktop ? '本地 Markdown 写作器' : '本地 Markdown 写作原型';
  showPanel('Vessa Markdown', (body) => body.append(el('p', '', text)));
}
