// Source editors: plain text editors, with an inline diagnostic when a
// structured record is edited in "write" mode.
import { el } from './dom.js';
import { format, isStructured } from './documents.js';
import { onDocumentEdit } from './edit.js';
import { previewCharacters } from './state.js';
import { messageOf } from './toast.js';
import { previewDelay, view } from './view.js';

// `scroll` is the preview pane shown beside the editor, if any.
export function sourceEditor(doc, scroll) {
  const pane = el('div', 'source-pane');
  const diagnostic = doc.mode === 'write' && isStructured(doc) ? el('p', 'format-diagnostic editable-diagnostic') : null;
  if (diagnostic) {
    diagnostic.hidden = true;
    diagnostic.setAttribute('aria-live', 'polite');
    pane.classList.add('structured-editor');
    pane.append(diagnostic);
  }
  const host = el('div', 'source-host');
  pane.append(host);
  document.getElementById('content').append(pane);

  const entry = { doc, view: null, diagnostic, previewTimer: null };
  entry.view = window.VessaWriting.mount(host, {
    source: doc.source,
    previous: doc.sourceState,
    textOnly: true,
    onChange: (text) => {
      onDocumentEdit(doc, text, scroll);
      if (!diagnostic) return;
      clearTimeout(entry.previewTimer);
      entry.previewTimer = setTimeout(() => refreshEditablePreview(doc, diagnostic, entry.view), previewDelay);
    },
  });
  entry.view.showTokens([]);
  view.sourceView = entry;
  if (diagnostic) {
    setTimeout(() => {
      if (diagnostic.isConnected) refreshEditablePreview(doc, diagnostic, entry.view);
    });
  }
}

// Shows the formatter's diagnostic for the text and colours the editor with its
// tokens. Replies for an older text, format or view are dropped.
export async function refreshEditablePreview(doc, preview, editor) {
  const source = doc.source;
  const type = format(doc);
  const current = () => preview.isConnected && doc.source === source && format(doc) === type;
  let projection = null;
  if (type !== '纯文本') {
    try {
      projection = await window.VessaPlugins.projectText(doc.name, source, previewCharacters);
    } catch (error) {
      if (error?.name === 'AbortError' || !current()) return;
      showDiagnostic(preview, messageOf(error));
      editor.showTokens([]);
      return;
    }
  }
  if (!current()) return;
  showDiagnostic(preview, projection?.error);
  const colour = projection && !projection.error && typeof projection.text === 'string' && source.startsWith(projection.text);
  // The editor keeps only the tokens that are runs of its text.
  editor.showTokens(colour ? projection.tokens : []);
}

function showDiagnostic(preview, text) {
  preview.textContent = text ?? '';
  preview.hidden = !text;
}
