// The dialog that asks for a table's size before the slash command inserts
// it at the range the query covered.
import { closePanel, showPanel } from './dialog.js';
import { button, el } from './dom.js';
import { view } from './view.js';

// The preview stays small however large the table.
const previewColumns = 12;
const previewRows = 6;

function dimension(label, max) {
  const field = el('input');
  field.type = 'number';
  field.min = '1';
  field.max = String(max);
  field.value = '3';
  field.required = true;
  const node = el('label', 'table-dimension');
  node.append(el('span', '', label), field);
  return { node, field };
}

function fillPreview(preview, rows, columns) {
  preview.replaceChildren();
  for (let row = 0; row < Math.min(rows, previewRows); row += 1) {
    const line = el('div', 'table-size-row');
    for (let column = 0; column < Math.min(columns, previewColumns); column += 1) {
      line.append(el('span', row === 0 ? 'table-size-head' : ''));
    }
    preview.append(line);
  }
}

// `editor` is the writing editor entry ({doc, view}) the range belongs to.
// The table goes in only while that editor is mounted and its record's text
// is still the one the range was measured in.
export function chooseTableSize(editor, from, to) {
  const text = editor.doc.source;
  const rows = dimension('行数（含表头）', 50);
  const columns = dimension('列数', 20);
  const preview = el('div', 'table-size-preview');
  preview.setAttribute('aria-hidden', 'true');
  const submit = el('button', 'primary', '插入表格');
  submit.type = 'submit';
  const actions = el('div', 'dialog-actions');
  actions.append(button('取消', closePanel), submit);
  const dimensions = el('div', 'table-dimensions');
  dimensions.append(rows.node, columns.node);
  const form = el('form', 'table-size-form');
  form.append(dimensions, preview, actions);

  const table = () => window.VessaWriting.makeTable(rows.field.valueAsNumber, columns.field.valueAsNumber);
  const update = () => {
    const accepted = Boolean(table());
    submit.disabled = !accepted;
    if (accepted) fillPreview(preview, rows.field.valueAsNumber, columns.field.valueAsNumber);
    else preview.replaceChildren();
  };
  let inserted = false;
  form.addEventListener('input', update);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const markdown = table();
    if (!markdown || view.writingEditor !== editor || editor.doc.source !== text) return;
    inserted = true;
    closePanel();
    editor.view.replace(from, to, `${from > 0 ? '\n\n' : ''}${markdown}\n\n`);
  });
  update();

  const panel = document.getElementById('panel');
  panel.addEventListener('close', () => {
    // The dialog may have been re-filled by another panel meanwhile.
    if (inserted || !form.isConnected || view.writingEditor !== editor) return;
    editor.view.focus();
  }, { once: true });
  showPanel('插入表格', (body) => body.append(form), 'table-size-panel');
  rows.field.focus();
}
