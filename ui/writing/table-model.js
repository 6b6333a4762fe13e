// Pipe tables as data: reading lines into cells, one edit to new text, new
// tables. Shared by the writing editor, the preview, the table chooser and
// the export parser, so nothing here knows about the editor.

const delimiterCell = /^:?-+:?$/;
// A pipe behind an even run of backslashes (none included) is a separator.
const unescapedPipe = /(\\*)\|/g;

const maxRows = 50;
const maxColumns = 20;
const maxCells = 400;

// One line to its trimmed cells. Escapes stay in the cells; a backslash pair
// is one escaped backslash and escapes nothing after it.
export function splitCells(line) {
  const text = line.trim();
  const cells = [];
  let start = text.startsWith('|') ? 1 : 0;
  let escaped = false;
  for (let index = start; index < text.length; index += 1) {
    const char = text[index];
    if (char === '|' && !escaped) {
      cells.push(text.slice(start, index).trim());
      start = index + 1;
    }
    escaped = !escaped && char === '\\';
  }
  if (start < text.length || !text.endsWith('|')) cells.push(text.slice(start).trim());
  return cells;
}

// Header line, delimiter line, then body lines; null when they are not a
// table. One body line wider than the header refuses the whole table.
export function tableParts(lines) {
  if (lines.length < 2 || !lines[0].includes('|')) return null;
  const header = splitCells(lines[0]);
  const alignment = splitCells(lines[1]);
  if (header.length === 0 || alignment.length !== header.length) return null;
  if (!alignment.every((cell) => delimiterCell.test(cell))) return null;
  const body = lines.slice(2).map(splitCells);
  if (body.some((cells) => cells.length > header.length)) return null;
  const padded = body.map((cells) => [...cells, ...Array(header.length - cells.length).fill('')]);
  return { alignment, rows: [header, ...padded] };
}

export function columnAlignment(delimiter) {
  if (delimiter.endsWith(':')) return delimiter.startsWith(':') ? 'center' : 'right';
  return 'left';
}

// Bijective base 26: A … Z, AA, AB, …
export function columnLetter(index) {
  let letters = '';
  for (let rest = index + 1; rest > 0; rest = Math.floor((rest - 1) / 26)) {
    letters = String.fromCharCode(65 + ((rest - 1) % 26)) + letters;
  }
  return letters;
}

// A table keeps at least its header and one column.
export function deletionAllowed({ alignment, rows }, action, row) {
  if (action === 'row') return row > 0 || rows.length > 1;
  if (action === 'column') return alignment.length > 1;
  return false;
}

function escapePipes(value) {
  return value.replace(unescapedPipe, (match, backslashes) => (
    backslashes.length % 2 === 1 ? match : `${backslashes}\\|`));
}

const within = (list, index) => Number.isInteger(index) && index >= 0 && index < list.length;
const without = (list, index) => list.filter((_, at) => at !== index);

function changedParts(table, { action, row, column, value }) {
  const { alignment, rows } = table;
  if (action === 'row' || action === 'column') {
    if (!deletionAllowed(table, action, row)) return null;
    return action === 'row'
      ? { alignment, rows: without(rows, row) }
      : { alignment: without(alignment, column), rows: rows.map((cells) => without(cells, column)) };
  }
  if (action !== 'edit' || typeof value !== 'string') return null;
  const edited = rows.map((cells) => [...cells]);
  edited[row][column] = escapePipes(value);
  return { alignment, rows: edited };
}

function writeTable({ alignment, rows }) {
  return [rows[0], alignment, ...rows.slice(1)].map((cells) => `| ${cells.join(' | ')} |`).join('\n');
}

// The table's whole new text, normalised, or null for a change that is not
// known or not allowed.
export function changeTable(table, change) {
  if (!within(table.rows, change.row) || !within(table.alignment, change.column)) return null;
  const parts = changedParts(table, change);
  return parts && writeTable(parts);
}

export function makeTable(rows, columns) {
  if (!Number.isInteger(rows) || !Number.isInteger(columns)) return null;
  if (rows < 1 || rows > maxRows || columns < 1 || columns > maxColumns || rows * columns > maxCells) return null;
  const header = Array.from({ length: columns }, (_, index) => `列 ${index + 1}`);
  const body = Array.from({ length: rows - 1 }, () => Array(columns).fill(''));
  return writeTable({ alignment: Array(columns).fill('---'), rows: [header, ...body] });
}
