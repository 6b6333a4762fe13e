// The writing surface: the Markdown editing component under the shell.
import { mount } from './mount.js';

window.VessaWriting = Object.freeze({ mount });
