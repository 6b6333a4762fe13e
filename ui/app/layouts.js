// The three workbench layouts, their chooser and the "variant" address parameter.
import { closeDrawers, updateColumns } from './columns.js';
import { closePanel, showPanel } from './dialog.js';
import { el, icon } from './dom.js';
import { activeDoc, isStructured } from './documents.js';
import { render } from './render.js';
import { view } from './view.js';

export const layouts = [
  { key: 'desk', label: '工作台', description: '文件列表和正文' },
  { key: 'focus', label: '专注', description: '居中显示正文' },
  { key: 'split', label: '并排校对', description: '左侧源码，右侧预览' },
];

let layout = 'desk';

export function setLayout(key, updateUrl = true) {
  layout = layouts.some((entry) => entry.key === key) ? key : 'desk';
  document.getElementById('workspace').dataset.layout = layout;
  view.sidebar = layout !== 'focus';
  view.outline = false;
  const doc = activeDoc();
  if (doc && !doc.large) {
    if (layout === 'split') doc.mode = 'split';
    else if (!isStructured(doc)) doc.mode = 'write';
  }
  closeDrawers();
  updateColumns();
  render();
  if (updateUrl) {
    const address = new URL(location.href);
    address.searchParams.set('variant', layout);
    // The layout is no place to go back to: the entry is rewritten, not added.
    history.replaceState(history.state, '', address);
  }
}

export function showLayouts() {
  showPanel('工作台布局', (body) => {
    for (const { key, label, description } of layouts) {
      const choice = el('button', 'dialog-choice');
      choice.type = 'button';
      choice.setAttribute('aria-current', String(key === layout));
      choice.append(icon('layout'), el('span', '', label), el('span', 'choice-meta', description));
      choice.addEventListener('click', () => {
        closePanel();
        setLayout(key);
      });
      body.append(choice);
    }
  });
}

// At start, after the restore: the address's layout, without rewriting the
// address; none leaves the restored modes as they are.
export function showFirstView() {
  const requested = new URLSearchParams(location.search).get('variant');
  if (requested === null) render();
  else setLayout(requested, false);
}
