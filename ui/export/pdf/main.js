// The PDF writer: fixed-layout pages as images, audio as attached files.
import { assemblePDF } from './assemble.js';
import { writePDF } from './write.js';

window.VessaWritePDF = writePDF;
window.assemblePDF = assemblePDF;
