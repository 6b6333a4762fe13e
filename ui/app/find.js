// Find and replace in the editor the content area shows. The line window of
// large records and the read-only preview have no find: their text is not
// in an editor, so the user is told instead.
import { activeDoc } from './documents.js';
import { flash } from './toast.js';
import { view } from './view.js';

function open(withReplace) {
  const editor = view.writingEditor ?? view.sourceView;
  if (editor?.view.find(withReplace)) return;
  const doc = activeDoc();
  if (!doc) return;
  flash(doc.large ? '大文件模式不提供查找，请用“跳转”按行定位' : '预览视图不提供查找，请切换到源码');
}

export function openFind() {
  open(false);
}

export function openReplace() {
  open(true);
}
