// Files pasted or dropped into the editor go to `onFiles(files, from, to)`
// instead of being read in as text.
import { EditorView } from '@codemirror/view';

export function fileInput(onFiles) {
  return EditorView.domEventHandlers({
    // A copy from an office program carries a picture of the text as well;
    // with plain text on the clipboard the text wins.
    paste(event, view) {
      const data = event.clipboardData;
      if (!data?.files.length || data.types.includes('text/plain')) return false;
      event.preventDefault();
      const { from, to } = view.state.selection.main;
      onFiles([...data.files], from, to);
      return true;
    },
    drop(event, view) {
      const files = event.dataTransfer?.files;
      if (!files?.length) return false;
      event.preventDefault();
      const at = view.posAtCoords({ x: event.clientX, y: event.clientY }) ?? view.state.selection.main.head;
      onFiles([...files], at, at);
      return true;
    },
  });
}
