// The live-preview writing editor for Markdown records.
import { insertFiles } from './attachments.js';
import { trackTyping } from './chrome.js';
import { el } from './dom.js';
import { onDocumentEdit } from './edit.js';
import { refreshInspector } from './inspector.js';
import { scheduleSlash } from './slash.js';
import { view } from './view.js';

export function mountWriting(doc) {
  const pane = el('div', 'writing-pane');
  document.getElementById('content').append(pane);
  const handle = window.VessaWriting.mount(pane, {
    source: doc.source,
    media: doc.media,
    previous: doc.writingState,
    onChange: (text) => {
      onDocumentEdit(doc, text);
      trackTyping();
    },
    onCursor: scheduleSlash,
    onFiles: (files, from, to) => insertFiles(doc, files, from, to),
  });
  view.writingEditor = { doc, view: handle };
  refreshInspector(doc);
}
