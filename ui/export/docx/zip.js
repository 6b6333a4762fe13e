// A ZIP container of stored (uncompressed) entries. Every size stays far
// below 4 GiB (the export is capped at 32 MiB), so no ZIP64 records.
import { crc32 } from './crc32.js';

const encoder = new TextEncoder();
// 1 January 1980, the earliest date the format holds; time 0.
const dosDate = 33;

function localHeader(name, data, crc) {
  const header = new DataView(new ArrayBuffer(30));
  header.setUint32(0, 0x04034b50, true);
  header.setUint16(4, 20, true);
  header.setUint16(6, 0, true);
  header.setUint16(8, 0, true);
  header.setUint16(10, 0, true);
  header.setUint16(12, dosDate, true);
  header.setUint32(14, crc, true);
  header.setUint32(18, data.length, true);
  header.setUint32(22, data.length, true);
  header.setUint16(26, name.length, true);
  header.setUint16(28, 0, true);
  return header;
}

function centralHeader(name, data, crc, offset) {
  const header = new DataView(new ArrayBuffer(46));
  header.setUint32(0, 0x02014b50, true);
  header.setUint16(4, 20, true);
  header.setUint16(6, 20, true);
  header.setUint16(8, 0, true);
  header.setUint16(10, 0, true);
  header.setUint16(12, 0, true);
  header.setUint16(14, dosDate, true);
  header.setUint32(16, crc, true);
  header.setUint32(20, data.length, true);
  header.setUint32(24, data.length, true);
  header.setUint16(28, name.length, true);
  // Extra, comment, disk number, internal and external attributes: all 0.
  header.setUint32(42, offset, true);
  return header;
}

function endRecord(count, size, offset) {
  const record = new DataView(new ArrayBuffer(22));
  record.setUint32(0, 0x06054b50, true);
  record.setUint16(8, count, true);
  record.setUint16(10, count, true);
  record.setUint32(12, size, true);
  record.setUint32(16, offset, true);
  return record;
}

// `parts`: [{ name, data }] in storage order, data a string (stored as UTF-8)
// or bytes. Answers the container's pieces, ready for a Blob.
export function zip(parts, checkpoint) {
  const pieces = [];
  const directory = [];
  let offset = 0;
  for (const part of parts) {
    checkpoint();
    const name = encoder.encode(part.name);
    const data = typeof part.data === 'string' ? encoder.encode(part.data) : part.data;
    const crc = crc32(data);
    pieces.push(localHeader(name, data, crc), name, data);
    directory.push(centralHeader(name, data, crc, offset), name);
    offset += 30 + name.length + data.length;
  }
  const size = directory.reduce((total, piece) => total + piece.byteLength, 0);
  return [...pieces, ...directory, endRecord(parts.length, size, offset)];
}
