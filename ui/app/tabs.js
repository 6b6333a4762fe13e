// The tab strip, shown from two open tabs on.
import { button, el, icon } from './dom.js';
import { closeDoc, filenameLabel, format, openDoc } from './documents.js';
import { shell } from './state.js';

function makeTab(doc) {
  const active = doc.id === shell.activeId;
  const tab = el('div', active ? 'tab active' : 'tab');
  const name = button(filenameLabel(doc.name), () => openDoc(doc.id), 'tab-name');
  name.title = doc.name;
  if (active) name.setAttribute('aria-current', 'page');
  const close = button('', () => closeDoc(doc.id), 'tab-close');
  close.setAttribute('aria-label', `关闭 ${doc.name}`);
  close.append(icon('close'));
  tab.append(icon(format(doc) === 'Markdown' ? 'markdown' : 'code'), name, close);
  return tab;
}

export function renderTabs() {
  document.getElementById('tabs').replaceChildren(...shell.tabs.map((id) => makeTab(shell.docs.get(id))));
  document.querySelector('.editor').classList.toggle('has-tabs', shell.tabs.length >= 2);
}
