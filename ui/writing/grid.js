// The table grid: a table element that turns clicks and keys into table
// edits. It never changes a document itself: it reports each change record
// to its owner, which writes the table back and draws a new grid. Shared by
// the writing editor and the preview, so it knows nothing of either.
import { element } from './element.js';
import { createGridMenu, openGridMenu } from './grid-menu.js';
import { columnAlignment, columnLetter, deletionAllowed } from './table-model.js';

const noBreakSpace = '\u00a0';
const arrowSteps = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };

const shownText = (cell) => cell.replaceAll('\\|', '|');
const composing = (event) => event.isComposing || event.keyCode === 229;
const clamp = (value, last) => Math.max(0, Math.min(value, last));

function dataCell(table, row, column, content) {
  return element(row === 0 ? 'th' : 'td', { 'data-align': columnAlignment(table.alignment[column]) }, [content]);
}

function readOnlyTable(table) {
  const head = element('thead');
  const body = element('tbody');
  table.rows.forEach((cells, row) => {
    const line = element('tr', {}, cells.map((text, column) => dataCell(table, row, column, shownText(text))));
    (row === 0 ? head : body).append(line);
  });
  return element('table', {}, [head, body]);
}

function axisButton(text, label) {
  return element('button', { type: 'button', tabindex: '-1', 'aria-label': label, 'aria-pressed': 'false' }, [text]);
}

function cellButton(text, row, column) {
  const label = `第 ${row + 1} 行，第 ${column + 1} 列 ${text}`;
  return element('button', { type: 'button', tabindex: '-1', 'aria-label': label }, [shownText(text) || noBreakSpace]);
}

function interactiveGrid(root, table, onChange) {
  const lastRow = table.rows.length - 1;
  const lastColumn = table.alignment.length - 1;
  const menu = createGridMenu();
  // cells[row][column] = {cell, button}
  const cells = table.rows.map(() => []);
  const rowButtons = [];
  const columnButtons = [];
  let current = { row: 0, column: 0, axis: null };
  let editing = null;

  const axisButtonOf = ({ row, column, axis }) => (axis === 'row' ? rowButtons[row] : columnButtons[column]);
  const axisCells = ({ row, column, axis }) => (
    axis === 'row' ? cells[row].map(({ cell }) => cell) : cells.map((line) => line[column].cell));

  function select(row, column, focus, axis = null) {
    const previous = cells[current.row][current.column].button;
    previous.tabIndex = -1;
    previous.removeAttribute('data-selected');
    if (current.axis) {
      axisButtonOf(current).setAttribute('aria-pressed', 'false');
      for (const cell of axisCells(current)) cell.removeAttribute('data-axis-selected');
    }
    current = { row, column, axis };
    const { button } = cells[row][column];
    if (axis) {
      const pressed = axisButtonOf(current);
      pressed.setAttribute('aria-pressed', 'true');
      for (const cell of axisCells(current)) cell.setAttribute('data-axis-selected', 'true');
      if (focus) pressed.focus({ preventScroll: true });
    } else {
      button.setAttribute('data-selected', 'true');
      if (focus) button.focus({ preventScroll: true });
    }
    button.tabIndex = 0;
  }

  function selectAxis(axis, index, focus) {
    select(axis === 'row' ? index : current.row, axis === 'column' ? index : current.column, focus, axis);
  }

  function move([rows, columns]) {
    select(clamp(current.row + rows, lastRow), clamp(current.column + columns, lastColumn), true);
  }

  function deleteSelection(columnWanted) {
    const action = current.axis ?? (columnWanted ? 'column' : 'row');
    if (deletionAllowed(table, action, current.row)) onChange({ action, ...current });
  }

  function openMenu(event, anchor) {
    const change = { ...current };
    const actions = change.axis ? [change.axis] : ['row', 'column'];
    openGridMenu(menu, actions.map((action) => ({
      label: action === 'row' ? `删除第 ${change.row + 1} 行` : `删除 ${columnLetter(change.column)} 列`,
      disabled: !deletionAllowed(table, action, change.row),
      run: () => onChange({ action, ...change }),
    })), event, anchor);
  }

  function startEditing() {
    if (editing) return;
    const { row, column, axis } = current;
    const { cell, button } = cells[row][column];
    const raw = table.rows[row][column];
    const input = element('input', { type: 'text', 'aria-label': `第 ${row + 1} 行 ${columnLetter(column)} 列` });
    input.value = raw;
    editing = input;
    button.hidden = true;
    cell.append(input);
    input.focus({ preventScroll: true });
    input.select();

    const finish = (commit, refocus) => {
      if (editing !== input) return;
      editing = null;
      // Reported while the input still holds the focus, so the owner knows
      // the focus belongs to the grid.
      if (commit && input.value !== raw) onChange({ action: 'edit', row, column, value: input.value, axis });
      input.remove();
      button.hidden = false;
      if (refocus && button.isConnected) button.focus({ preventScroll: true });
    };
    input.addEventListener('keydown', (event) => {
      if (composing(event) || (event.key !== 'Enter' && event.key !== 'Escape')) return;
      event.preventDefault();
      finish(event.key === 'Enter', true);
    });
    input.addEventListener('blur', () => finish(true, false));
  }

  // Keys that act on cell and axis buttons alike; true when handled.
  function commonKey(event) {
    if ((event.ctrlKey || event.metaKey) && event.key === 'Backspace') {
      event.preventDefault();
      deleteSelection(event.shiftKey);
      return true;
    }
    if (event.key === 'ContextMenu' || (event.shiftKey && event.key === 'F10')) {
      openMenu(event, event.currentTarget);
      return true;
    }
    return false;
  }

  function cellKey(event) {
    if (composing(event) || commonKey(event)) return;
    if (event.key === 'Enter' || event.key === 'F2') {
      event.preventDefault();
      startEditing();
    } else if (arrowSteps[event.key]) {
      event.preventDefault();
      move(arrowSteps[event.key]);
    }
  }

  function wireAxis(button, axis, index) {
    button.addEventListener('focus', () => {
      if (button.getAttribute('aria-pressed') !== 'true') selectAxis(axis, index, false);
    });
    button.addEventListener('click', () => selectAxis(axis, index, true));
    button.addEventListener('contextmenu', (event) => {
      selectAxis(axis, index, true);
      openMenu(event, button);
    });
    button.addEventListener('keydown', (event) => {
      if (!composing(event)) commonKey(event);
    });
  }

  function wireCell(cell, button, row, column) {
    button.addEventListener('focus', () => select(row, column, false));
    button.addEventListener('click', () => select(row, column, true));
    button.addEventListener('dblclick', startEditing);
    button.addEventListener('keydown', cellKey);
    cell.addEventListener('contextmenu', (event) => {
      // The text field keeps the browser's own menu.
      if (event.target === editing) return;
      select(row, column, false, current.axis);
      openMenu(event, cell);
    });
  }

  const columnAxes = element('tr', { class: 'md-grid-column-axes' }, [element('th', { class: 'md-grid-axis' })]);
  table.alignment.forEach((_, column) => {
    const letter = columnLetter(column);
    const button = axisButton(letter, `选中 ${letter} 列`);
    wireAxis(button, 'column', column);
    columnButtons.push(button);
    columnAxes.append(element('th', { class: 'md-grid-axis' }, [button]));
  });
  const head = element('thead', {}, [columnAxes]);
  const body = element('tbody');
  table.rows.forEach((texts, row) => {
    const button = axisButton(String(row + 1), `选中第 ${row + 1} 行`);
    wireAxis(button, 'row', row);
    rowButtons.push(button);
    const line = element('tr', {}, [element('th', { class: 'md-grid-axis' }, [button])]);
    texts.forEach((text, column) => {
      const content = cellButton(text, row, column);
      const cell = dataCell(table, row, column, content);
      wireCell(cell, content, row, column);
      cells[row].push({ cell, button: content });
      line.append(cell);
    });
    (row === 0 ? head : body).append(line);
  });
  root.append(element('table', {}, [head, body]), menu);

  root.restoreSelection = (row, column, axis) => {
    select(clamp(row, lastRow), clamp(column, lastColumn), true, axis ?? null);
  };
  select(0, 0, false);
}

// Without `onChange` the grid is a plain read-only table.
export function createGrid(table, onChange) {
  const root = element('div', { class: 'md-grid', 'aria-label': 'Markdown 表格' });
  if (onChange) interactiveGrid(root, table, onChange);
  else root.append(readOnlyTable(table));
  return root;
}
