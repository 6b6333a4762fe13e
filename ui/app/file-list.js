// The sidebar's file list: every record the window knows, in creation order.
import { button, el, icon } from './dom.js';
import { filenameLabel, format, isStructured, openDoc } from './documents.js';
import { shell } from './state.js';

export function makeFileItem(doc) {
  const structured = isStructured(doc);
  const item = button('', () => openDoc(doc.id), 'file');
  item.title = doc.name;
  item.setAttribute('aria-current', String(doc.id === shell.activeId));
  const dot = doc.name.lastIndexOf('.');
  item.append(
    icon(format(doc) === 'Markdown' ? 'markdown' : structured ? 'code' : 'file'),
    el('span', 'file-name', structured ? doc.name.slice(0, dot) : filenameLabel(doc.name)),
  );
  if (structured) item.append(el('span', 'file-extension', doc.name.slice(dot + 1).toLowerCase()));
  return item;
}

export function renderFileList() {
  document.getElementById('files').replaceChildren(...[...shell.docs.values()].map(makeFileItem));
}
