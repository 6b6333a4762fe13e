// The export content model: a document as a flat list of blocks, and the
// image helpers both writers use.
import { canvasBlob } from './canvas-blob.js';
import { decodeImage } from './decode-image.js';
import { imageSize } from './image-size.js';
import { parse } from './parse.js';

window.VessaExportContent = Object.freeze({ parse, imageSize, decodeImage, canvasBlob });
