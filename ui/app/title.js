// The title bar's document name, and its narrow-window twin that opens the palette.
import { activeDoc, filenameLabel } from './documents.js';

export function renderTitle() {
  const doc = activeDoc();
  const text = doc ? filenameLabel(doc.name) : '未打开文稿';
  const filename = document.getElementById('filename');
  filename.textContent = text;
  filename.title = doc ? doc.name : '';
  document.getElementById('document-switch').textContent = text;
}
