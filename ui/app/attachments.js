// The ways into an attachment insertion: the insert dialog, the file input,
// and files pasted or dropped into the writing editor.
import { closePanel, showPanel } from './dialog.js';
import { el, icon } from './dom.js';
import { activeDoc, format } from './documents.js';
import { addMedia, setMediaTarget } from './media-insert.js';
import { mediaAccept, mediaKind } from './media-checks.js';
import { editorShowing } from './view.js';

const mediaInput = () => document.getElementById('media-input');

export function wireAttachments() {
  document.getElementById('insert-button').addEventListener('click', showInsert);
  const input = mediaInput();
  input.addEventListener('change', () => {
    const file = input.files[0];
    // Reset at once, so choosing the same file again still reports a change.
    input.value = '';
    addMedia(file);
  });
}

export function showInsert() {
  const doc = activeDoc();
  if (!doc || doc.large || format(doc) !== 'Markdown') return;
  const choice = (glyph, label) => {
    const node = el('button', 'dialog-choice');
    node.type = 'button';
    node.append(icon(glyph), el('span', '', label));
    node.addEventListener('click', () => {
      const { from, to } = editorShowing(doc)?.view.selection() ?? { from: doc.source.length, to: doc.source.length };
      closePanel();
      chooseMedia(doc, glyph, from, to);
    });
    return node;
  };
  showPanel('插入附件', (body) => {
    const choices = el('div', 'command-list');
    choices.append(choice('image', '图片'), choice('audio', '音频'));
    body.append(el('p', '', '选择本机文件，在文档中插入相对路径。附件可单独下载。'), choices);
  });
}

export function chooseMedia(doc, glyph, from, to) {
  setMediaTarget(doc, glyph, from, to);
  const input = mediaInput();
  input.accept = mediaAccept[glyph];
  input.click();
}

// A paste or drop carries no kind of its own: audio goes in as audio, and
// anything else is checked as a picture. Settles once the file is in or refused.
export function insertFiles(doc, files, from, to) {
  const [file] = files;
  setMediaTarget(doc, mediaKind(file) === 'audio' ? 'audio' : 'image', from, to);
  return addMedia(file);
}
