// Files pasted or dropped into the editor go to `onFiles(files, from, to)`
// instead of being read in as text.
import { EditorView, ViewPlugin } from '@codemirror/view';

// A copy from an office program carries a picture of the text as well; with
// plain text on the clipboard the text wins.
function pasteFiles(event, view, onFiles) {
  const data = event.clipboardData;
  if (!data?.files.length || data.types.includes('text/plain')) return false;
  event.preventDefault();
  const { from, to } = view.state.selection.main;
  onFiles([...data.files], from, to);
  return true;
}

function dropFiles(event, view, onFiles) {
  const files = event.dataTransfer?.files;
  if (!files?.length) return false;
  event.preventDefault();
  const at = view.posAtCoords({ x: event.clientX, y: event.clientY }, false);
  onFiles([...files], at, at);
  return true;
}

// The column's margins are the editor too: a file dropped there would
// otherwise be opened by the web view in place of the page.
const margins = (onFiles) => ViewPlugin.define((view) => {
  const over = (event) => {
    if (event.dataTransfer?.types.includes('Files')) event.preventDefault();
  };
  const drop = (event) => {
    if (!event.defaultPrevented) dropFiles(event, view, onFiles);
  };
  view.dom.addEventListener('dragover', over);
  view.dom.addEventListener('drop', drop);
  return {
    destroy() {
      view.dom.removeEventListener('dragover', over);
      view.dom.removeEventListener('drop', drop);
    },
  };
});

export function fileInput(onFiles) {
  return [
    EditorView.domEventHandlers({
      paste: (event, view) => pasteFiles(event, view, onFiles),
      drop: (event, view) => dropFiles(event, view, onFiles),
    }),
    margins(onFiles),
  ];
}
