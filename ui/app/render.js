// Turns the active record into what the window shows: the chrome on every
// call, the content area only when the record or its view kind changes.
import { hydrateDocumentMedia } from './media-load.js';
import { showChrome } from './chrome.js';
import { button, el } from './dom.js';
import { activeDoc, format, isStructured } from './documents.js';
import { renderFileList } from './file-list.js';
import { createDraft, openFiles } from './files.js';
import { refreshInspector, updateDraftStats } from './inspector.js';
import { renderLarge } from './large-window.js';
import { structuredActions, updateProjection, updateStructuredActions } from './preview.js';
import { scheduleRecovery } from './recovery.js';
import { provideRender } from './render-request.js';
import { hideSlash } from './slash-menu.js';
import { sourceEditor } from './source-pane.js';
import { shell } from './state.js';
import { updateStatus } from './status.js';
import { renderTabs } from './tabs.js';
import { renderTitle } from './title.js';
import { view } from './view.js';
import { mountWriting } from './writing-pane.js';

export function render() {
  showChrome();
  const doc = activeDoc();
  renderTitle();
  renderFileList();
  renderTabs();
  renderModes(doc);
  const markdown = Boolean(doc) && format(doc) === 'Markdown';
  document.getElementById('insert-button').disabled = !markdown || doc.large;
  for (const id of ['save-button', 'export-button', 'compression-button']) {
    document.getElementById(id).disabled = !doc;
  }
  updateStatus(doc);
  if (markdown && doc.mode === 'write') updateDraftStats(doc);
  renderContent(doc);
  scheduleRecovery();
}

provideRender(render);

function renderModes(doc) {
  const modes = document.getElementById('modes');
  const selection = !doc ? '' : doc.large ? 'source' : doc.mode;
  modes.dataset.selection = selection;
  for (const choice of modes.querySelectorAll('button[data-mode]')) {
    choice.disabled = !doc || doc.large;
    choice.setAttribute('aria-pressed', String(choice.dataset.mode === selection));
  }
  modes.querySelector('[data-mode="write"]').textContent = doc && format(doc) !== 'Markdown' ? '预览' : '写作';
}

const viewKind = (doc) => (doc.large ? 'large' : doc.mode);

export function renderContent(doc) {
  if (doc && doc === view.renderedDoc && viewKind(doc) === view.renderedMode) return;
  const content = document.getElementById('content');
  clearTimeout(view.previewTimer);
  hideSlash();
  document.getElementById('workspace').classList.remove('has-scroll');
  leaveRendered(doc, content);
  view.renderedDoc = doc;
  view.renderedMode = doc ? viewKind(doc) : null;
  if (doc?.media.size) hydrateDocumentMedia(doc);

  content.replaceChildren();
  content.classList.toggle('is-split', view.renderedMode === 'split');
  content.classList.toggle('is-structured', Boolean(doc) && isStructured(doc));
  fillStructuredTools(doc);

  if (!doc) {
    content.append(emptyState());
    refreshInspector(null);
    return;
  }
  if (doc.large) {
    renderLarge(doc);
    refreshInspector(doc);
    return;
  }
  if (doc.mode === 'write' && format(doc) === 'Markdown') {
    mountWriting(doc);
    return;
  }
  const editablePreview = doc.mode === 'write' && isStructured(doc);
  const scroll = doc.mode === 'source' || editablePreview ? null : el('div', 'paper-scroll');
  if (doc.mode !== 'write' || editablePreview) sourceEditor(doc, scroll);
  if (!scroll) {
    refreshInspector(doc);
    return;
  }
  content.append(scroll);
  updateProjection(doc, scroll).then(() => {
    if (scroll.isConnected) scroll.scrollTop = doc.previewTop ?? 0;
  });
}

// Keeps what the previous record needs to come back as it was, then takes its
// editors down.
function leaveRendered(doc, content) {
  const previous = view.renderedDoc;
  if (previous) {
    const pane = content.querySelector('.paper-scroll');
    if (pane) previous.previewTop = pane.scrollTop;
    if (previous !== doc) previous.formatted = null;
  }
  if (view.writingEditor) {
    const { doc: record, view: editor } = view.writingEditor;
    const saved = editor.destroy();
    if (shell.tabs.includes(record.id)) record.writingState = saved;
    view.writingEditor = null;
  }
  if (view.sourceView) {
    const { doc: record, view: editor, previewTimer } = view.sourceView;
    clearTimeout(previewTimer);
    const saved = editor.destroy();
    if (shell.tabs.includes(record.id)) record.sourceState = saved;
    view.sourceView = null;
  }
}

function fillStructuredTools(doc) {
  const tools = document.getElementById('structured-tools');
  const structured = Boolean(doc) && isStructured(doc);
  tools.replaceChildren(...(structured ? [structuredActions(doc)] : []));
  tools.hidden = !structured;
  updateStructuredActions(doc);
}

function emptyState() {
  const block = el('div', 'editor-empty');
  const actions = el('div', 'editor-empty-actions');
  actions.append(button('打开文件', () => openFiles()), button('新建文档', () => createDraft()));
  block.append(el('h1', '', 'Vessa Markdown'), actions);
  return block;
}
