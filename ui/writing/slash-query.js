// The slash command being typed at the cursor: "/" or "／" at the line
// start or after a blank, followed by up to 24 non-blank characters.
import { nodesAt, within } from './syntax.js';

export const slashAtCursor = /(?:^|[ \t\u3000])([/／][^/／\s]{0,24})$/;

const codeNodes = ['FencedCode', 'CodeBlock', 'InlineCode'];

export function slashQuery(view) {
  const { state } = view;
  const { main } = state.selection;
  if (!view.hasFocus || view.composing || !main.empty) return null;
  const to = main.head;
  if (within(nodesAt(state, to), codeNodes)) return null;
  const line = state.doc.lineAt(to);
  const match = slashAtCursor.exec(state.sliceDoc(line.from, to));
  if (!match) return null;
  const from = to - match[1].length;
  return { from, to, needsBreak: from !== line.from, query: match[1].slice(1), rect: view.coordsAtPos(to) };
}
