// The one canvas every page is drawn on: a page is encoded as soon as it is
// full and the canvas is cleared for the next, so only compressed pages are
// kept.
import { maxPages, tooManyPages } from '../limits.js';
import {
  bottom, canvasHeight, canvasWidth, jpegQuality, margin, pageNumber, pixelsPerPoint,
} from './styles.js';

export class Sheet {
  constructor(checkpoint) {
    this.checkpoint = checkpoint;
    this.pages = [];
    // A detached canvas element: drawn and encoded alike by every engine.
    this.canvas = document.createElement('canvas');
    this.canvas.width = canvasWidth;
    this.canvas.height = canvasHeight;
    this.context = this.canvas.getContext('2d', { alpha: false });
    this.reset();
  }

  reset() {
    const { context } = this;
    // Device pixels: the scaled page is a fraction of a pixel short of the canvas.
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, canvasWidth, canvasHeight);
    context.setTransform(pixelsPerPoint, 0, 0, pixelsPerPoint, 0, 0);
    context.textBaseline = 'top';
    this.y = margin;
  }

  async finishPage() {
    await this.checkpoint();
    if (this.pages.length >= maxPages) throw new Error(tooManyPages);
    // The text being laid out keeps its font across the page break.
    this.context.save();
    this.context.font = pageNumber.font;
    this.context.fillStyle = pageNumber.colour;
    this.context.fillText(String(this.pages.length + 1), margin, pageNumber.y);
    this.context.restore();
    this.pages.push(await window.VessaExportContent.canvasBlob(this.canvas, 'image/jpeg', jpegQuality));
    await this.checkpoint();
    this.reset();
  }

  // Only a page that holds something is finished, so nothing moves twice.
  async needSpace(amount) {
    if (this.y + amount > bottom && this.y > margin) await this.finishPage();
  }

  release() {
    this.canvas.width = 0;
    this.canvas.height = 0;
  }
}
