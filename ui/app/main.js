// The application shell.
import { paintIcon } from './dom.js';

for (const node of document.querySelectorAll('[data-icon]')) paintIcon(node, node.dataset.icon);
