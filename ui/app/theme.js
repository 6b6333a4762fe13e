// The light and dark appearance. Not stored: every load starts light.
import { paintIcon } from './dom.js';

export function toggleTheme() {
  const root = document.documentElement;
  const dark = root.getAttribute('theme') !== 'dark';
  root.setAttribute('theme', dark ? 'dark' : 'light');
  document.getElementById('theme-label').textContent = dark ? '浅色外观' : '深色外观';
  const glyph = document.querySelector('#theme-button [data-icon]');
  glyph.dataset.icon = dark ? 'sun' : 'moon';
  paintIcon(glyph, glyph.dataset.icon);
}
