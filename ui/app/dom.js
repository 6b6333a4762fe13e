// Small DOM helpers shared by the whole shell.
import { icons } from './icons.js';

const svgNamespace = 'http://www.w3.org/2000/svg';

export function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// Presentation attributes rather than inline styles: the page's policy refuses
// style attributes, and the sheet may still override them.
export function paintIcon(node, name) {
  const strokes = icons[name];
  if (!strokes) throw new Error(`未知图标：${name}`);
  const svg = document.createElementNS(svgNamespace, 'svg');
  for (const [key, value] of Object.entries({
    viewBox: '0 0 24 24',
    fill: 'none',
    stroke: 'currentColor',
    'stroke-width': '1.55',
    'stroke-linecap': 'round',
    'stroke-linejoin': 'round',
    'aria-hidden': 'true',
    focusable: 'false',
  })) {
    svg.setAttribute(key, value);
  }
  const path = document.createElementNS(svgNamespace, 'path');
  path.setAttribute('d', strokes);
  svg.append(path);
  node.replaceChildren(svg);
}

export function icon(name) {
  const node = el('span');
  node.dataset.icon = name;
  node.setAttribute('aria-hidden', 'true');
  paintIcon(node, name);
  return node;
}

export function button(label, action, className) {
  const node = el('button', className, label);
  node.type = 'button';
  node.addEventListener('click', action);
  return node;
}

// A byte count for display.
export function size(bytes) {
  if (bytes >= 1048576) return `${(bytes / 1048576).toFixed(2)} MiB`;
  if (bytes >= 1024) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${bytes} B`;
}
