// The pictures and audio files the package carries, numbered in block order.
import { maxAudio, maxImages, tooManyAudio, tooManyImages } from '../limits.js';
import { paragraph } from './body.js';
import { imageXML } from './picture.js';

const embedded = { width: 1160, height: 940 };
const displayed = { width: 575, height: 470 };

const audioExtensions = {
  'audio/mpeg': 'mp3', 'audio/wav': 'wav', 'audio/mp4': 'm4a', 'audio/x-m4a': 'm4a', 'audio/ogg': 'ogg',
};

const content = () => window.VessaExportContent;

// Re-encodes as PNG at most 1160 × 940; the bitmap and canvas are let go on
// every path, since a few large pictures would otherwise hold the memory.
async function encodePNG(file) {
  const bitmap = await content().decodeImage(file);
  const canvas = document.createElement('canvas');
  try {
    const [width, height] = content().imageSize(bitmap.width, bitmap.height, embedded.width, embedded.height);
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    context.imageSmoothingQuality = 'high';
    context.drawImage(bitmap, 0, 0, width, height);
    const blob = await content().canvasBlob(canvas, 'image/png');
    return { data: new Uint8Array(await blob.arrayBuffer()), width, height };
  } finally {
    bitmap.close();
    canvas.width = 0;
    canvas.height = 0;
  }
}

export function createMedia() {
  const images = [];
  const audio = [];
  // Both kinds together, in the order their blocks come.
  const files = [];
  const audioByName = new Map();

  async function image(block, checkpoint) {
    if (images.length >= maxImages) throw new Error(tooManyImages);
    const png = await encodePNG(block.file);
    checkpoint();
    const number = images.length + 1;
    const entry = { number, path: `media/image${number}.png`, data: png.data };
    images.push(entry);
    files.push(entry);
    const [width, height] = content().imageSize(png.width, png.height, displayed.width, displayed.height);
    return imageXML(number, block.caption, width, height);
  }

  async function sound(block) {
    if (!audioByName.has(block.name)) {
      if (audio.length >= maxAudio) throw new Error(tooManyAudio);
      const data = new Uint8Array(await block.file.arrayBuffer());
      const number = audio.length + 1;
      const { type } = block.file;
      const entry = { number, type, path: `media/audio${number}.${audioExtensions[type] ?? 'bin'}`, data };
      audioByName.set(block.name, entry);
      audio.push(entry);
      files.push(entry);
    }
    return paragraph([{ text: `音频附件 · ${block.caption}` }]);
  }

  return { images, audio, files, image, sound };
}
