// The export content, in the popover or in the dialog: the page preview, the
// format choice, and the action that generates the file and then saves it.
import { exportName } from '../plugins/export-name.js';
import { button, el, size } from './dom.js';
import { activeDoc, format } from './documents.js';
import { download } from './download.js';
import { buildPreview } from './export-preview.js';
import { exportJob, setExportJob } from './export-state.js';
import { showPlugins } from './plugin-center.js';
import { shell } from './state.js';
import { messageOf } from './toast.js';

const notes = { pdf: '固定版式 · 页面为图像' };
const editableNote = '保留可编辑文字与标题结构';

// Taken once per opening; every job started from it uses it unchanged. The
// attachment entries are shared, so loading one fills the document's too.
function takeSnapshot(doc) {
  return { name: doc.name, source: doc.source, type: format(doc), media: new Map(doc.media) };
}

// Loads every attachment the text refers to, all at once.
function loadAttachments(snapshot) {
  const referred = [...snapshot.media.values()].filter((entry) => snapshot.source.includes(`./assets/${entry.name}`));
  return Promise.all(referred.map((entry) => VessaAssets.hydrate(entry)));
}

function buildDisabled(body) {
  body.append(
    el('p', 'export-empty', '在插件中启用 PDF 或 DOCX 后即可导出。'),
    button('打开插件', showPlugins, 'primary'),
  );
}

function optionButton(plugin) {
  const option = el('button', 'export-option');
  option.type = 'button';
  option.dataset.format = plugin.id;
  option.append(el('strong', '', plugin.label), el('small', '', plugin.detail));
  return option;
}

// The job's controller follows the popover (closing it cancels the job) or
// the dialog; the answer stops following.
function trackJob(job, anchored) {
  if (anchored) {
    setExportJob(job);
    return () => {
      if (exportJob === job) setExportJob(null);
    };
  }
  const panel = document.getElementById('panel');
  const cancel = () => job.abort();
  panel.addEventListener('close', cancel, { once: true });
  return () => panel.removeEventListener('close', cancel);
}

// The option group, file name, note, status and action, empty for now.
function controlNodes() {
  const nodes = {
    options: el('div', 'export-options'),
    fileName: el('p', 'export-filename'),
    note: el('p', 'export-note'),
    status: el('p', 'export-status'),
    action: el('button', 'primary'),
    element: el('div', 'export-controls'),
  };
  nodes.options.setAttribute('role', 'group');
  nodes.options.setAttribute('aria-label', '导出格式');
  nodes.status.setAttribute('role', 'status');
  nodes.action.type = 'button';
  const actions = el('div', 'export-actions');
  actions.append(nodes.action);
  nodes.element.append(nodes.options, nodes.fileName, nodes.note, nodes.status, actions);
  return nodes;
}

export function buildExport(body, anchored) {
  const plugins = VessaPlugins.list('export').filter((plugin) => plugin.enabled);
  if (plugins.length === 0) {
    buildDisabled(body);
    return;
  }
  const snapshot = takeSnapshot(activeDoc());
  const { options, fileName, note, status, action, element } = controlNodes();
  body.append(buildPreview(snapshot), element);

  let chosen;
  let result = null;
  let running = false;

  const setEnabled = (enabled) => {
    action.disabled = !enabled;
    for (const option of options.children) option.disabled = !enabled;
  };

  const select = (plugin) => {
    if (running) return;
    chosen = plugin;
    result = null;
    for (const option of options.children) option.setAttribute('aria-pressed', String(option.dataset.format === plugin.id));
    fileName.textContent = exportName(snapshot.name, plugin.id);
    note.textContent = notes[plugin.id] ?? editableNote;
    action.textContent = `生成 ${plugin.label}`;
    status.textContent = '';
  };

  const generate = async () => {
    const plugin = chosen;
    const job = new AbortController();
    const stopTracking = trackJob(job, anchored);
    running = true;
    setEnabled(false);
    status.textContent = `正在本地生成 ${plugin.label}…`;
    try {
      await loadAttachments(snapshot);
      const made = await VessaPlugins.runExport(plugin.id, snapshot, job.signal);
      if (job.signal.aborted) return;
      result = made;
      action.textContent = `${shell.desktop ? '保存' : '下载'} ${plugin.label}`;
      status.textContent = `已生成 · ${size(made.blob.size)}`;
    } catch (failure) {
      if (!job.signal.aborted) status.textContent = messageOf(failure);
    } finally {
      stopTracking();
      // After a cancellation the controls stay off: the content is rebuilt
      // at the next opening.
      if (!job.signal.aborted) {
        running = false;
        setEnabled(true);
      }
    }
  };

  for (const plugin of plugins) {
    const option = optionButton(plugin);
    option.addEventListener('click', () => select(plugin));
    options.append(option);
  }
  action.addEventListener('click', () => {
    if (result) download(result.blob, result.name);
    else generate();
  });
  select(plugins[0]);
}
