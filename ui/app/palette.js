// The command palette: quick open for every record plus the shell's commands.
import { showAbout } from './about.js';
import { showInsert } from './attachments.js';
import { closeDrawers } from './columns.js';
import { showCompression } from './compression.js';
import { el, icon } from './dom.js';
import { activeDoc, closeDoc, format, openDoc } from './documents.js';
import { closePanel, showPanel } from './dialog.js';
import { showExport } from './export-popover.js';
import { createDraft, openFiles, saveLabel } from './files.js';
import { openFind, openReplace } from './find.js';
import { makeLargeDemo } from './large-demo.js';
import { showLayouts } from './layouts.js';
import { showPlugins } from './plugin-center.js';
import { downloadDoc, saveDocument } from './save.js';
import { shell } from './state.js';

// An entry without an action is shown disabled: it needs an active record.
function commandEntries() {
  const doc = activeDoc();
  return [
    { label: '打开本地文件', icon: 'folder', action: openFiles },
    { label: '新建文档', icon: 'plus', action: createDraft },
    { label: '插件中心', icon: 'plugin', action: showPlugins },
    { label: '导出 PDF 或 DOCX', icon: 'export', action: doc && (() => showExport()) },
    { label: saveLabel, icon: 'download', action: doc && downloadDoc },
    ...(shell.desktop ? [{ label: '另存为…', icon: 'file', action: doc && (() => saveDocument(doc, true)) }] : []),
    { label: '关闭文档', icon: 'close', action: doc && (() => closeDoc(doc.id)) },
    { label: '插入附件', icon: 'attach', action: doc && !doc.large && format(doc) === 'Markdown' && showInsert },
    { label: '查找', icon: 'search', action: doc && openFind },
    { label: '查找与替换', icon: 'search', action: doc && openReplace },
    { label: '工作台布局', icon: 'layout', action: showLayouts },
    { label: '压缩副本', icon: 'archive', action: doc && showCompression },
    { label: '打开大文件示例', icon: 'layers', action: makeLargeDemo },
    { label: '关于 Vessa Markdown', icon: 'file', action: showAbout },
    ...[...shell.docs.values()].map((record) => ({ label: record.name, icon: 'file', action: () => openDoc(record.id) })),
  ];
}

function makeChoice({ label, icon: name, action }) {
  const choice = el('button', 'dialog-choice');
  choice.type = 'button';
  choice.disabled = !action;
  choice.append(icon(name), el('span', '', label));
  choice.addEventListener('click', () => {
    closePanel();
    action();
  });
  return choice;
}

export function showCommands() {
  closeDrawers();
  const entries = commandEntries();
  const search = el('input', 'field');
  search.type = 'search';
  search.placeholder = '查找文件或命令';
  search.setAttribute('aria-label', '查找文件或命令');
  const list = el('div', 'command-list');
  const filter = () => {
    const query = search.value.trim().toLowerCase();
    const hits = entries.filter((entry) => entry.label.toLowerCase().includes(query));
    list.replaceChildren(...(hits.length ? hits.map(makeChoice) : [el('p', 'empty', '没有匹配的文件或命令')]));
  };
  search.addEventListener('input', filter);
  search.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    // WebKit's search fields keep Escape for clearing themselves, so the
    // dialog would never close from the field.
    if (event.key === 'Escape') {
      event.preventDefault();
      closePanel();
      return;
    }
    if (event.key !== 'Enter' && event.key !== 'ArrowDown') return;
    event.preventDefault();
    const first = list.querySelector('.dialog-choice:not(:disabled)');
    if (event.key === 'Enter') first?.click();
    else first?.focus();
  });
  filter();
  showPanel('快速打开与命令', (body) => body.append(search, list), 'command-panel');
  search.focus();
}
