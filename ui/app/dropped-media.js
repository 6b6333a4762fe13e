// Pictures and audio dropped on the desktop window. The host takes the drop
// and names the files under tokens, with the point they landed on; they go in
// through the same checks and texts as a file dropped in the browser.
import { insertFiles } from './attachments.js';
import { format } from './documents.js';
import { maxMediaBytes, typeOfName } from './media-checks.js';
import { fileActionsDone, shell } from './state.js';
import { flash } from './toast.js';
import { view } from './view.js';

export function wireDroppedMedia() {
  shell.desktop?.listen('desktop-drop-media', ({ payload }) => insertDropped(payload))
    .catch((failure) => flash(String(failure)));
}

// The Markdown record the writing editor shows, and where the files go in it:
// at the point when it lies on the editor, else at the selection.
function dropTarget(x, y) {
  const shown = view.writingEditor;
  if (!shown || shown.doc.large || format(shown.doc) !== 'Markdown') return null;
  const at = shown.view.positionAt(x, y);
  const { from, to } = at === null ? shown.view.selection() : { from: at, to: at };
  return { doc: shown.doc, from, to };
}

// The dropped file as a File whose type comes from its name, as a browser's
// would. One known to be over the limit is refused on its size alone, so it
// goes in as its name, size and type: its bytes need not cross over.
async function droppedFile({ token, name, size }) {
  const type = typeOfName(name);
  if (size > maxMediaBytes) return { name, size, type };
  return new File([await shell.desktop.readDropped(token)], name, { type });
}

async function insertDropped({ x, y, files, error }) {
  if (error) {
    flash(`无法接收拖入的附件 · ${error}`);
    return;
  }
  const target = dropTarget(x, y);
  if (!target) {
    flash('请先在写作视图中打开 Markdown 文稿，再拖入图片或音频');
    return;
  }
  const { doc } = target;
  let { from, to } = target;
  let source = doc.source;
  for (const entry of files) {
    let file;
    try {
      file = await droppedFile(entry);
    } catch (failure) {
      flash(`无法读取 ${entry.name} · ${String(failure)}`);
      continue;
    }
    // Documents dropped along with the files open meanwhile; the insertion
    // waits for that instead of being turned away as a file action in flight.
    await fileActionsDone();
    // The range was taken from the text at the drop.
    if (!shell.tabs.includes(doc.id) || doc.source !== source) {
      flash('文稿已变化，请重新选择插入位置');
      return;
    }
    await insertFiles(doc, [file], from, to);
    // The next file goes in after this one's reference, if it went in.
    from = to = to + doc.source.length - source.length;
    source = doc.source;
  }
}
