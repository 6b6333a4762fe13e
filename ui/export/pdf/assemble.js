// The PDF file: one full-page JPEG per page and the audio attachments as
// embedded files, written by hand as PDF 1.4 with its cross-reference table.
const encoder = new TextEncoder();
const LF = '\n';

// The name as a UTF-16BE text string with its byte-order mark.
function textKey(name) {
  let hex = '';
  for (let index = 0; index < name.length; index += 1) hex += name.charCodeAt(index).toString(16).padStart(4, '0');
  return `<feff${hex}>`;
}

// Readers that cannot show the Unicode name fall back to this one.
const plainName = (name) => name.replace(/[^a-zA-Z0-9._-]/g, '_');

function writer() {
  const chunks = [];
  const offsets = [];
  let length = 0;
  const append = (part) => {
    const bytes = typeof part === 'string' ? encoder.encode(part) : part;
    chunks.push(bytes);
    length += bytes.byteLength ?? bytes.size;
  };
  return {
    append,
    get length() {
      return length;
    },
    object(id, ...parts) {
      offsets[id] = length;
      append(`${id} 0 obj${LF}`);
      parts.forEach(append);
      append(`${LF}endobj${LF}`);
    },
    // Data of a stream object: its dictionary, then the bytes.
    stream(dictionary, data) {
      return [`${dictionary}${LF}stream${LF}`, data, `${LF}endstream`];
    },
    finish() {
      const start = length;
      const count = offsets.length;
      append(`xref${LF}0 ${count}${LF}0000000000 65535 f ${LF}`);
      for (let id = 1; id < count; id += 1) append(`${String(offsets[id]).padStart(10, '0')} 00000 n ${LF}`);
      append(`trailer${LF}<< /Size ${count} /Root 1 0 R >>${LF}startxref${LF}${start}${LF}%%EOF${LF}`);
      return new Blob(chunks, { type: 'application/pdf' });
    },
  };
}

export function assemblePDF(pages, pixelsWide, pixelsHigh, width, height, audio) {
  const file = writer();
  file.append(`%PDF-1.4${LF}%\u00e2\u00e3\u00cf\u00d3${LF}`);
  const attachments = [...audio].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  const names = 3 + 3 * pages.length;

  const embedded = attachments.length ? ` /Names << /EmbeddedFiles ${names} 0 R >>` : '';
  file.object(1, `<< /Type /Catalog /Pages 2 0 R${embedded} >>`);
  const kids = pages.map((_, index) => `${3 + 3 * index} 0 R`).join(' ');
  file.object(2, `<< /Type /Pages /Count ${pages.length} /Kids [${kids}] >>`);

  const drawing = encoder.encode(`q${LF}${width} 0 0 ${height} 0 0 cm${LF}/PageImage Do${LF}Q${LF}`);
  pages.forEach((jpeg, index) => {
    const page = 3 + 3 * index;
    file.object(page, `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${width} ${height}] `
      + `/Resources << /XObject << /PageImage ${page + 2} 0 R >> >> /Contents ${page + 1} 0 R >>`);
    // The drawing ends with its own line feed, so endstream follows it directly.
    file.object(page + 1, `<< /Length ${drawing.byteLength} >>${LF}stream${LF}`, drawing, 'endstream');
    file.object(page + 2, ...file.stream(`<< /Type /XObject /Subtype /Image /Width ${pixelsWide} /Height ${pixelsHigh} `
      + `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${jpeg.size} >>`, jpeg));
  });

  if (attachments.length) {
    const fileEntry = (index) => names + 1 + 2 * index;
    const entries = attachments.map(([name], index) => `${textKey(name)} ${fileEntry(index)} 0 R`).join(' ');
    file.object(names, `<< /Names [${entries}] >>`);
    attachments.forEach(([name, data], index) => {
      file.object(fileEntry(index), `<< /Type /Filespec /F (${plainName(name)}) /UF ${textKey(name)} /EF << /F ${fileEntry(index) + 1} 0 R >> >>`);
      file.object(fileEntry(index) + 1, ...file.stream(`<< /Type /EmbeddedFile /Length ${data.size} /Params << /Size ${data.size} >> >>`, data));
    });
  }
  return file.finish();
}
