// Replaces each pipe table of the writing editor by a grid, and writes the
// grid's changes back over the table's text.
import { isolateHistory, redo, undo } from '@codemirror/commands';
import { syntaxTree } from '@codemirror/language';
import { StateField } from '@codemirror/state';
import { Decoration, EditorView, WidgetType } from '@codemirror/view';
import { Tree } from '@lezer/common';
import { revealedMatch } from './find.js';
import { focusView } from './focus.js';
import { createGrid } from './grid.js';
import { changeTable, tableParts } from './table-model.js';

const maxTableLength = 24000;
const maxGridCells = 400;
// Below the document, tables are only looked for in these blocks.
const containers = new Set(['Blockquote', 'BulletList', 'OrderedList', 'ListItem']);
// Rough height of one grid row, so the view can place grids it has not drawn.
const rowHeight = 38;

// A table's lines after the first carry the prefix of its container ("> ",
// a list item's indentation): the text before each line's row node. The
// first line's prefix lies before the node.
function linePrefixes(doc, node, lineCount) {
  const prefixes = Array(lineCount).fill('');
  const first = doc.lineAt(node.from).number;
  for (let row = node.firstChild; row; row = row.nextSibling) {
    const line = doc.lineAt(row.from);
    if (row.name === 'QuoteMark' || line.number === first) continue;
    prefixes[line.number - first] = doc.sliceString(line.from, row.from);
  }
  return prefixes;
}

// The table under a Table node, read without its container prefixes.
function readTable(doc, node, text) {
  const lines = text.split('\n');
  const prefixes = linePrefixes(doc, node, lines.length);
  return { prefixes, table: tableParts(lines.map((line, index) => line.slice(prefixes[index].length))) };
}

// The new text back inside the container: every line keeps the prefix of
// the line it came from. A deleted row takes its line's prefix along; a
// deleted header moves the first body row up, which then needs none.
function placeLines(text, prefixes, { action, row }) {
  const kept = action === 'row' ? prefixes.toSpliced(row === 0 ? 2 : row + 1, 1) : prefixes;
  return text.split('\n').map((line, index) => kept[index] + line).join('\n');
}

function tableAt(state, pos) {
  for (let node = syntaxTree(state).resolveInner(pos, 1); node; node = node.parent) {
    if (node.name === 'Table') return node;
  }
  return null;
}

function writeBack(view, grid, text, change) {
  // A grid already replaced by a newer one reports too late.
  if (!grid.isConnected || !view.contentDOM.contains(grid)) return;
  const pos = view.posAtDOM(grid);
  const node = tableAt(view.state, pos);
  const { doc } = view.state;
  if (!node || doc.sliceString(node.from, node.to) !== text) return;
  const { prefixes, table } = readTable(doc, node, text);
  const changed = changeTable(table, change);
  if (changed === null) return;
  const written = placeLines(changed, prefixes, change);
  if (written === text) return;
  // Only a grid that holds the focus takes it to its successor; a cell
  // committed because the user went elsewhere leaves the focus there.
  const focused = grid.contains(document.activeElement);
  view.dispatch({
    changes: { from: node.from, to: node.to, insert: written },
    userEvent: 'input.table',
    annotations: isolateHistory.of('full'),
  });
  if (!focused) return;
  const successor = [...view.contentDOM.querySelectorAll('.md-grid')].find((drawn) => view.posAtDOM(drawn) === pos);
  if (successor) successor.restoreSelection(change.row, change.column, change.axis);
  else focusView(view);
}

// Undo and redo reach the editor's history from inside the grid.
function historyKey(view, event) {
  if (event.target.localName === 'input' || !(event.ctrlKey || event.metaKey) || event.altKey) return;
  if (event.key.toLowerCase() !== 'z') return;
  event.preventDefault();
  (event.shiftKey ? redo : undo)(view);
  focusView(view);
}

class TableWidget extends WidgetType {
  constructor(text, table) {
    super();
    this.text = text;
    this.table = table;
  }

  // An unchanged table keeps its drawn grid, and the grid its selection.
  eq(other) {
    return other.text === this.text;
  }

  get estimatedHeight() {
    return (this.table.rows.length + 1) * rowHeight;
  }

  toDOM(view) {
    const grid = createGrid(this.table, (change) => writeBack(view, grid, this.text, change));
    grid.addEventListener('keydown', (event) => historyKey(view, event));
    return grid;
  }
}

// The decoration drawing a table, or null for a table that stays text.
function tableDecoration(state, from, text) {
  const { table } = readTable(state.doc, tableAt(state, from), text);
  if (!table || table.rows.length * table.alignment.length > maxGridCells) return null;
  return Decoration.replace({ widget: new TableWidget(text, table), block: true });
}

// The ranges of the Table nodes, found by walking the trees themselves, on
// every keystroke: a cursor costs several times as much. Blocks are always
// trees of their own in the Markdown parser's output; buffers only hold
// what lies inside a block. Trees never change and a reparse keeps every
// subtree away from the edit, so what a grouping or container node holds is
// remembered, relative to its start: a scan walks only the path to the edit.
const tablesWithin = new WeakMap();

function findTables(tree, offset, found) {
  for (let index = 0; index < tree.children.length; index += 1) {
    const child = tree.children[index];
    if (!(child instanceof Tree)) continue;
    const from = offset + tree.positions[index];
    const { name, isAnonymous } = child.type;
    if (name === 'Table') found.push({ from, to: from + child.length });
    else if (isAnonymous || containers.has(name)) {
      let inner = tablesWithin.get(child);
      if (!inner) tablesWithin.set(child, (inner = findTables(child, 0, [])));
      for (const table of inner) found.push({ from: from + table.from, to: from + table.to });
    }
  }
  return found;
}

function sameMatch(a, b) {
  return a === b || (a !== null && b !== null && a.from === b.from && a.to === b.to);
}

// `known` maps the table texts of the previous build to their decorations
// (or null), so unchanged tables are not read again.
function buildTables(state, known) {
  const byText = new Map();
  const ranges = [];
  // The table holding a revealed match stays text.
  const match = revealedMatch(state);
  for (const { from, to } of findTables(syntaxTree(state), 0, [])) {
    if (to - from > maxTableLength || (match && match.from < to && match.to > from)) continue;
    const text = state.doc.sliceString(from, to);
    if (!byText.has(text)) byText.set(text, known.has(text) ? known.get(text) : tableDecoration(state, from, text));
    const decoration = byText.get(text);
    if (decoration) ranges.push(decoration.range(from, to));
  }
  return { byText, decorations: Decoration.set(ranges) };
}

export const tableField = StateField.define({
  create: (state) => buildTables(state, new Map()),
  update(value, tr) {
    if (!tr.docChanged && syntaxTree(tr.state) === syntaxTree(tr.startState)
      && sameMatch(revealedMatch(tr.state), revealedMatch(tr.startState))) return value;
    return buildTables(tr.state, value.byText);
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.decorations),
});
