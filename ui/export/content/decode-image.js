// Guarded image decoding: an image above 24 million pixels is refused from
// its header when the header says so, and after decoding otherwise.
import { headerSize } from './image-header.js';

export const tooManyPixels = '部分图片超过 2400 万像素，请缩小后导出。';
const maxPixels = 24000000;

export async function decodeImage(file) {
  const declared = await headerSize(file);
  if (declared && declared.width * declared.height > maxPixels) throw new Error(tooManyPixels);
  const bitmap = await createImageBitmap(file);
  if (bitmap.width * bitmap.height > maxPixels) {
    bitmap.close();
    throw new Error(tooManyPixels);
  }
  return bitmap;
}
