// The writing surface: the Markdown editing component under the shell.
import { headingParts, highlightMarker, quoteParts } from './classify.js';
import { mount } from './mount.js';

window.VessaWriting = Object.freeze({ mount, highlightMarker, headingParts, quoteParts });
