// The caret the editor draws in the desktop app, blinking like GTK's own
// text fields: it blinks for ten seconds after the last typing, move or
// focus, then stays visible, so an idle window draws no frames for it. The engine's own caret blinks
// forever and can't be stopped from the page. The blink is a class switched
// by a timer, one frame per switch; a CSS animation cost half as much again.
import { drawSelection, ViewPlugin } from '@codemirror/view';

// GTK's defaults: gtk-cursor-blink-time is a whole blink, gtk-cursor-blink-timeout.
const blinkMs = 1200;
const blinkForMs = 10000;

const blinker = ViewPlugin.fromClass(class {
  constructor(view) {
    this.view = view;
    this.timer = null;
    this.layer = null;
    this.restart();
  }

  update(update) {
    if (update.docChanged || update.selectionSet || update.focusChanged) this.restart();
  }

  // Shown at once, then hidden and shown every half blink until the time is up.
  // Runs on every key, so the layer is looked up once.
  restart() {
    clearTimeout(this.timer);
    this.layer ??= this.view.scrollDOM.querySelector(':scope > .cm-cursorLayer');
    const { layer } = this;
    if (!layer) return;
    layer.classList.remove('cm-cursor-hidden');
    if (!this.view.hasFocus || !window.VessaCaretBlinks) return;
    const stopAt = performance.now() + blinkForMs;
    const toggle = () => {
      const hidden = !layer.classList.contains('cm-cursor-hidden') && performance.now() < stopAt;
      layer.classList.toggle('cm-cursor-hidden', hidden);
      if (hidden || performance.now() < stopAt) this.timer = setTimeout(toggle, blinkMs / 2);
    };
    this.timer = setTimeout(toggle, blinkMs / 2);
  }

  destroy() {
    clearTimeout(this.timer);
  }
});

// Drawn in the desktop app only, whose host says whether the user's caret
// blinks: a browser keeps its own caret, which costs less per key there.
// The editor's own blink animation is off: a rate of 0 gives it no duration.
export const caret = window.VessaCaretBlinks === undefined ? [] : [drawSelection({ cursorBlinkRate: 0 }), blinker];
