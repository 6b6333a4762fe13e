// A canvas encoded by its own encoder. An engine that cannot write the asked
// type writes PNG instead; that is a failure here, not a page of another kind.
export const encodeFailed = '页面图像编码失败。';

export function canvasBlob(canvas, mime, quality) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (blob && blob.type === mime) resolve(blob);
      else reject(new Error(encodeFailed));
    }, mime, quality);
  });
}
