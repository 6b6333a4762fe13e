// Widgets drawn in place of Markdown syntax: the dot of a bullet list item
// and the picture or player of an attachment link.
import { Decoration, WidgetType } from '@codemirror/view';

class BulletWidget extends WidgetType {
  eq() {
    return true;
  }

  toDOM() {
    const bullet = document.createElement('span');
    bullet.className = 'wm-bullet';
    bullet.textContent = '•';
    bullet.setAttribute('aria-hidden', 'true');
    return bullet;
  }
}

// Every bullet marker is replaced by this one decoration.
export const bullet = Decoration.replace({ widget: new BulletWidget() });

class MediaWidget extends WidgetType {
  constructor(kind, url, label) {
    super();
    this.kind = kind;
    this.url = url;
    this.label = label;
  }

  // Keeps the drawn element, so a picture does not reload on every keystroke.
  eq(other) {
    return other.url === this.url && other.label === this.label;
  }

  toDOM() {
    return this.kind === 'audio' ? this.player() : this.picture();
  }

  picture() {
    const image = document.createElement('img');
    image.className = 'wm-media';
    image.src = this.url;
    image.alt = this.label;
    return image;
  }

  player() {
    const audio = document.createElement('audio');
    audio.className = 'wm-media';
    audio.src = this.url;
    audio.controls = true;
    audio.preload = 'none';
    audio.setAttribute('aria-label', this.label);
    return audio;
  }
}

export function media({ kind, url }, label) {
  return Decoration.replace({ widget: new MediaWidget(kind, url, label) });
}
