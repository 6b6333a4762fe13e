// The format action: the whole text of a structured record, pretty-printed by
// the formatter and written back as one undoable change.
import { activeDoc, format, isStructured } from './documents.js';
import { shell } from './state.js';
import { flash, messageOf } from './toast.js';
import { view } from './view.js';

const shownBySource = (doc) => view.sourceView?.doc === doc;

export async function formatDocument(doc) {
  if (!doc || shell.docs.get(doc.id) !== doc || doc.large || !isStructured(doc)) return;
  const type = format(doc);
  if (type === '纯文本' || !shownBySource(doc)) return;
  const source = doc.source;
  let formatted;
  try {
    formatted = await VessaPlugins.formatText(doc.name, source);
  } catch (error) {
    if (error?.name !== 'AbortError') flash(`无法格式化 · ${messageOf(error)}`);
    return;
  }
  if (activeDoc() !== doc || doc.source !== source || format(doc) !== type || !shownBySource(doc)) return;
  if (formatted === source) {
    flash('格式已整齐');
    return;
  }
  view.sourceView.view.replaceAll(formatted);
  flash('已格式化 · 可撤销');
}
