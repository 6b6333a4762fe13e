// The application shell: start-up.
import { showAbout } from './about.js';
import { wireAttachments } from './attachments.js';
import { paintIcon } from './dom.js';
import { wireDroppedMedia } from './dropped-media.js';
import { wireExport } from './export-popover.js';
import { wireFileActions } from './file-actions.js';
import { createDraft, importFiles, openFiles, saveLabel } from './files.js';
import { startHandedFiles, wireHandedFiles } from './handed-files.js';
import { wireGlobalKeys } from './keys.js';
import { showFirstView, showLayouts } from './layouts.js';
import { wireMoreMenu } from './more-menu.js';
import { showCommands } from './palette.js';
import { showPlugins } from './plugin-center.js';
import { wireRecovery } from './recovery-close.js';
import { restoreWorkspace } from './recovery-restore.js';
import { createSamples } from './samples.js';
import { showShortcutLabels } from './shortcut-labels.js';
import { wireSlashMenu } from './slash.js';
import { shell } from './state.js';
import { toggleTheme } from './theme.js';
import { wireViewControls } from './view-controls.js';
import { startCheckpoints } from './workspace-handover.js';
import { claimWorkspace } from './workspace-owner.js';

for (const node of document.querySelectorAll('[data-icon]')) paintIcon(node, node.dataset.icon);
showShortcutLabels();

createSamples();
document.getElementById('save-label').textContent = saveLabel;
if (shell.desktop) document.title = 'Vessa Markdown';

for (const id of ['command-button', 'quick-open', 'document-switch']) {
  document.getElementById(id).addEventListener('click', showCommands);
}
document.getElementById('open-button').addEventListener('click', openFiles);
document.getElementById('new-button').addEventListener('click', createDraft);
document.getElementById('layout-button').addEventListener('click', showLayouts);
document.getElementById('theme-button').addEventListener('click', toggleTheme);
document.getElementById('about-button').addEventListener('click', showAbout);
document.getElementById('plugins-button').addEventListener('click', showPlugins);

const fileInput = document.getElementById('file-input');
fileInput.addEventListener('change', () => {
  const files = [...fileInput.files];
  // Reset at once, so choosing the same file again still reports a change.
  fileInput.value = '';
  importFiles(files);
});

wireSlashMenu();
wireGlobalKeys();
wireMoreMenu();
wireViewControls();
wireFileActions();
wireRecovery();
wireAttachments();
wireHandedFiles();
wireDroppedMedia();
wireExport();

// The first view shows the restored tabs, with the formats that follow from
// whether the formatter is installed: the plugin manager starts at once, and
// one render after both covers them, so the view never shows a structured
// record as plain text first and nothing is left for a format refresh. Every
// render after this point writes a checkpoint, and an unchanged workspace
// must not overwrite the stored one: checkpoints start only after it. A tab
// that does not own the workspace restores nothing and writes nothing.
const formatsKnown = VessaPlugins.initialize().catch(() => {});
const restored = claimWorkspace().then((owned) => (owned ? restoreWorkspace() : undefined));
Promise.all([restored, formatsKnown]).finally(() => {
  showFirstView();
  startCheckpoints();
  startHandedFiles();
  // The start-up benchmark times the restored workspace by this mark.
  performance.mark('workspace-rendered');
});
