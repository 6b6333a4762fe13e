// Browser tabs that do not own the workspace: what they say about it, how one
// takes the workspace over, and how the owner lets it go.
import { readBrowserWorkspace, writeBrowserWorkspace } from './browser-workspace.js';
import { closePanel, showPanel } from './dialog.js';
import { button, el } from './dom.js';
import { enableRecovery, stopRecovery } from './recovery.js';
import { workspaceSnapshot } from './recovery-snapshot.js';
import { flash } from './toast.js';
import { onLetGoRequested, ownsWorkspace, releaseWorkspace, takeWorkspace } from './workspace-owner.js';

const situations = {
  elsewhere: '工作区已在另一个标签页中打开',
  moved: '工作区已移到另一个标签页',
};
const meanwhile = '此标签页不会保存到工作区：可以继续编辑和下载，但关闭或重新载入后，这里的修改不会恢复。';
const takeOverHint = '接管后，此标签页载入最新的工作区，并保留这里的修改。';

let situation = null;
let changing = false;

onLetGoRequested(letGo);

// After the first render the owner starts its checkpoints; any other tab says
// why it keeps none.
export function startCheckpoints() {
  if (ownsWorkspace()) enableRecovery();
  else if (!situation) showElsewhere('elsewhere');
}

function showElsewhere(which) {
  situation = situations[which];
  showNotice(`${situation} · 此处的修改不会保存到工作区`, true);
  showPanel(situation, (body) => {
    const actions = el('div', 'dialog-actions');
    actions.append(button('留在此标签页', closePanel), button('接管工作区', takeOver, 'primary'));
    body.append(el('p', '', meanwhile), el('p', '', takeOverHint), actions);
  });
}

function showNotice(text, offerTakeOver) {
  const notice = document.querySelector('.workspace-notice') ?? el('div', 'workspace-notice');
  notice.setAttribute('role', 'status');
  notice.replaceChildren(el('span', 'workspace-notice-text', text));
  if (offerTakeOver) notice.append(button('接管工作区', takeOver));
  if (!notice.isConnected) document.querySelector('.editor').prepend(notice);
}

// The owner writes its last checkpoint before it lets go, so the new owner
// restores everything; changes made here afterwards stay in this tab.
async function letGo() {
  if (changing) return;
  changing = true;
  try {
    await stopRecovery();
  } catch (failure) {
    flash(`无法保存恢复数据 · ${String(failure)}`);
  }
  releaseWorkspace();
  changing = false;
  showElsewhere('moved');
}

// Once the owner has let go, this tab's edits join the stored workspace, and
// starting again restores it, as every start does. A failure leaves the
// workspace to no tab until one takes it over again.
async function takeOver() {
  if (changing) return;
  changing = true;
  closePanel();
  showNotice('正在接管工作区…', false);
  try {
    if (!(await takeWorkspace())) throw new Error('浏览器拒绝了工作区锁');
    const stored = JSON.parse(await readBrowserWorkspace());
    await writeBrowserWorkspace(withLocalEdits(stored, workspaceSnapshot()));
  } catch (failure) {
    releaseWorkspace();
    changing = false;
    showNotice(`${situation} · 此处的修改不会保存到工作区`, true);
    flash(`无法接管工作区 · ${String(failure)}`);
    return;
  }
  location.reload();
}

// The stored workspace followed by this tab's own edits: a dirty tab joins
// unless a stored tab has the same name and text. The active tab stays active
// when it joined.
function withLocalEdits(stored, local) {
  if (!Array.isArray(stored?.tabs)) return local;
  const key = (tab) => JSON.stringify([tab.name, tab.source]);
  const known = new Set(stored.tabs.map(key));
  const added = local.tabs.filter((tab) => tab.dirty && !known.has(key(tab)));
  const position = added.indexOf(local.tabs[local.active]);
  return {
    active: position >= 0 ? stored.tabs.length + position : stored.active,
    tabs: [...stored.tabs, ...added],
  };
}
