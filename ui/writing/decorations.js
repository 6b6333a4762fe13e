// Builds the live-preview decorations for the visible part of the document:
// the syntax tree's pass, then the pass over lines in the program's own
// syntax. Marks and replacements are collected as found; each line's classes
// are gathered in an ordered set and become one line decoration at the end.
import { syntaxTree } from '@codemirror/language';
import { Decoration } from '@codemirror/view';
import { revealedMatch } from './find.js';
import { linePass } from './line-pass.js';
import { treePass } from './tree-pass.js';

const hidden = Decoration.replace({});
const syntax = Decoration.mark({ class: 'wm-syntax' });
const headingEntries = [1, 2, 3, 4, 5, 6].map((level) => `wm-heading wm-heading-${level}`);

// Line decorations by their class text; a document uses only a few.
const lineDecorations = new Map();

function lineDecoration(className, level) {
  let decoration = lineDecorations.get(className);
  if (!decoration) {
    const attributes = level ? { 'data-heading-level': `H${level}` } : undefined;
    decoration = Decoration.line({ class: className, attributes });
    lineDecorations.set(className, decoration);
  }
  return decoration;
}

// The classes of one line, in the order they were added; `level` is that of
// the first heading entry, 0 for none.
class LineClasses {
  constructor() {
    this.names = [];
    this.level = 0;
  }

  has(name) {
    return this.names.includes(name);
  }

  add(name) {
    if (!this.has(name)) this.names.push(name);
  }

  addHeading(level) {
    this.add(headingEntries[level - 1]);
    if (!this.level) this.level = level;
  }
}

class DecorationBuilder {
  constructor(view, media) {
    const { state } = view;
    this.doc = state.doc;
    this.media = media;
    // Without focus nothing is active, so every mark stays hidden.
    const focused = view.hasFocus;
    this.cursors = focused ? state.selection.ranges.filter((range) => range.empty).map((range) => range.head) : [];
    this.cursorLine = focused ? state.doc.lineAt(state.selection.main.head).from : -1;
    // While find is open, the lines of the selected match show their syntax,
    // also while the focus is in the find field.
    const match = revealedMatch(state);
    this.match = match && { from: state.doc.lineAt(match.from).from, to: state.doc.lineAt(match.to).to };
    this.ranges = [];
    this.lines = new Map();
  }

  active(from, to) {
    return this.cursors.some((head) => head >= from && head < to)
      || (this.match !== null && this.match.from <= to && this.match.to >= from);
  }

  mark(decoration, from, to) {
    this.ranges.push(decoration.range(from, to));
  }

  hide(from, to) {
    this.mark(hidden, from, to);
  }

  dim(from, to) {
    this.mark(syntax, from, to);
  }

  // A syntax mark shows dimmed under the cursor and is hidden elsewhere.
  conceal(from, to) {
    this.mark(this.active(from, to) ? syntax : hidden, from, to);
  }

  classesAt(lineStart) {
    return this.lines.get(lineStart);
  }

  lineClasses(lineStart) {
    let classes = this.lines.get(lineStart);
    if (!classes) this.lines.set(lineStart, classes = new LineClasses());
    return classes;
  }

  // Calls `add` with the classes of every line from the one holding `from`
  // through the one holding `to`.
  eachLine(from, to, add) {
    for (let pos = from; ;) {
      const line = this.doc.lineAt(pos);
      add(this.lineClasses(line.from));
      if (line.to >= to) return;
      pos = line.to + 1;
    }
  }

  addLineClass(from, to, name) {
    this.eachLine(from, to, (classes) => classes.add(name));
  }

  addHeading(from, to, level) {
    this.eachLine(from, to, (classes) => classes.addHeading(level));
  }

  finish() {
    for (const [start, { names, level }] of this.lines) {
      const active = level && start === this.cursorLine ? ' wm-active-heading' : '';
      this.ranges.push(lineDecoration(names.join(' ') + active, level).range(start));
    }
    return Decoration.set(this.ranges, true);
  }
}

export function buildDecorations(view, media) {
  const builder = new DecorationBuilder(view, media);
  const tree = syntaxTree(view.state);
  for (const range of view.visibleRanges) treePass(builder, tree, range);
  linePass(builder, view.visibleRanges);
  return builder.finish();
}
