// The writing surface: the Markdown editing component under the shell.
import { headingParts, highlightMarker, quoteParts } from './classify.js';
import { createGrid } from './grid.js';
import { measure } from './measure.js';
import { mount } from './mount.js';
import { changeTable, makeTable, tableParts } from './table-model.js';

window.VessaWriting = Object.freeze({
  mount, highlightMarker, headingParts, quoteParts, tableParts, changeTable, makeTable, createGrid, measure,
});
