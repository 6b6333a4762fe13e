// An image's pixel size as its file header declares it, read from a few
// bytes so that an oversized image is refused before it is decoded. Covers
// the attachment formats: PNG, GIF, WebP, JPEG and AVIF. null when the file
// is none of them or its header does not say.

async function bytesAt(file, offset, length) {
  return new DataView(await file.slice(offset, offset + length).arrayBuffer());
}

const tag = (view, offset) => (offset + 4 <= view.byteLength
  ? String.fromCharCode(...new Uint8Array(view.buffer, view.byteOffset + offset, 4))
  : '');

function png(view) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (view.byteLength < 24 || signature.some((byte, at) => view.getUint8(at) !== byte)) return null;
  if (tag(view, 12) !== 'IHDR') return null;
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

function gif(view) {
  const signature = tag(view, 0) + tag(view, 4).slice(0, 2);
  if (view.byteLength < 10 || (signature !== 'GIF87a' && signature !== 'GIF89a')) return null;
  return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
}

function webp(view) {
  if (tag(view, 0) !== 'RIFF' || tag(view, 8) !== 'WEBP') return null;
  const chunk = tag(view, 12);
  if (chunk === 'VP8 ' && view.byteLength >= 30) {
    return { width: view.getUint16(26, true) & 0x3fff, height: view.getUint16(28, true) & 0x3fff };
  }
  if (chunk === 'VP8L' && view.byteLength >= 25) {
    const bits = view.getUint32(21, true);
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (chunk === 'VP8X' && view.byteLength >= 30) {
    const width = view.getUint16(24, true) | (view.getUint8(26) << 16);
    const height = view.getUint16(27, true) | (view.getUint8(29) << 16);
    return { width: width + 1, height: height + 1 };
  }
  return null;
}

// Start-of-frame markers: C0 to CF without DHT (C4), JPG (C8) and DAC (CC).
const isFrameStart = (marker) => marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
const standalone = (marker) => marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7);

// Walks the segments up to the frame header; the scan data is never reached.
async function jpeg(file) {
  let offset = 2;
  while (offset + 4 <= file.size) {
    const view = await bytesAt(file, offset, 9);
    if (view.getUint8(0) !== 0xff) return null;
    const marker = view.getUint8(1);
    if (marker === 0xff) offset += 1;
    else if (standalone(marker)) offset += 2;
    else if (marker === 0xda || marker === 0xd9) return null;
    else if (isFrameStart(marker)) {
      if (view.byteLength < 9) return null;
      const size = { width: view.getUint16(7), height: view.getUint16(5) };
      // A height of 0 is given later in the scan; the decoder has to tell.
      return size.height ? size : null;
    } else {
      const length = view.getUint16(2);
      if (length < 2) return null;
      offset += 2 + length;
    }
  }
  return null;
}

// ISO base media boxes within [start, end) of a view: type, payload start, end.
function* boxes(view, start, end) {
  for (let offset = start; offset + 8 <= end;) {
    let size = view.getUint32(offset);
    let header = 8;
    if (size === 1) {
      if (offset + 16 > end) return;
      size = Number(view.getBigUint64(offset + 8));
      header = 16;
    } else if (size === 0) {
      size = end - offset;
    }
    if (size < header || offset + size > end) return;
    yield { type: tag(view, offset + 4), start: offset + header, end: offset + size };
    offset += size;
  }
}

const child = (view, box, type, skip = 0) => [...boxes(view, box.start + skip, box.end)].find((found) => found.type === type);

// The largest image spatial extent any item declares (meta → iprp → ipco → ispe).
function spatialExtent(view) {
  const meta = { start: 0, end: view.byteLength };
  const properties = child(view, meta, 'iprp', 4);
  const container = properties && child(view, properties, 'ipco');
  if (!container) return null;
  let largest = null;
  for (const box of boxes(view, container.start, container.end)) {
    if (box.type !== 'ispe' || box.end - box.start < 12) continue;
    const size = { width: view.getUint32(box.start + 4), height: view.getUint32(box.start + 8) };
    if (!largest || size.width * size.height > largest.width * largest.height) largest = size;
  }
  return largest;
}

// One file-level box header: type, header length and whole size.
async function boxAt(file, offset) {
  const view = await bytesAt(file, offset, 16);
  if (view.byteLength < 8) return null;
  const size = view.getUint32(0);
  const type = tag(view, 4);
  if (size === 1) return view.byteLength < 16 ? null : { type, header: 16, size: Number(view.getBigUint64(8)) };
  return { type, header: 8, size: size === 0 ? file.size - offset : size };
}

// The file-level boxes are walked up to the metadata; media data before it
// leaves the answer to the decoder.
async function avif(file) {
  for (let offset = 0; offset + 8 <= file.size;) {
    const box = await boxAt(file, offset);
    if (!box || box.size < box.header || box.type === 'mdat') return null;
    if (box.type === 'meta') return spatialExtent(await bytesAt(file, offset + box.header, box.size - box.header));
    offset += box.size;
  }
  return null;
}

export async function headerSize(file) {
  const head = await bytesAt(file, 0, 32);
  const size = png(head) ?? gif(head) ?? webp(head);
  if (size) return size;
  if (head.byteLength >= 3 && head.getUint16(0) === 0xffd8 && head.getUint8(2) === 0xff) return jpeg(file);
  if (tag(head, 4) === 'ftyp') return avif(file);
  return null;
}
