// One method per host command. Failures reach the caller exactly as the host
// sent them (a plain text), so a toast can show the host's words unchanged.
import { exportBlob } from './export-blob.js';

export function createBridge(host) {
  const invoke = (command, args) => host.invoke(command, args);
  return Object.freeze({
    open: () => invoke('open_documents'),
    // Files from the command line, a later launch or a drop on the window.
    openHanded: () => invoke('open_handed_files'),
    // A save without a session asks the host for a new file.
    save: (id, name, source) => invoke('save_document', { id: id ?? null, name, source }),
    forget: (id) => invoke('forget_document', { id }),
    copy: (text) => invoke('copy_text', { text }),
    formatterInstalled: () => invoke('formatter_installed'),
    installFormatter: () => invoke('install_formatter'),
    readFormatter: () => invoke('read_formatter'),
    removeFormatter: () => invoke('remove_formatter'),
    // The attachment travels as the raw body; the answer is its id.
    cacheMedia: async (file) => invoke('cache_draft_media', await file.arrayBuffer()),
    // Resolves to an ArrayBuffer of the attachment's bytes.
    readMedia: (id) => invoke('read_draft_media', { id }),
    // A picture or audio file dropped on the window, by the token its event gave.
    readDropped: (token) => invoke('read_dropped_media', { token }),
    recover: () => invoke('recover_workspace'),
    checkpoint: (workspace) => invoke('checkpoint_workspace', { workspace }),
    close: () => invoke('close_workspace'),
    exportBlob: (blob, name) => exportBlob(invoke, blob, name),
    // The handler gets { event, payload }; resolves once registered.
    listen: (event, handler) => host.listen(event, handler),
  });
}
