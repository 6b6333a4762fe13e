// The PDF writer in a served page, its files checked by real readers: qpdf,
// pdfinfo, pdfimages, pdfdetach and pdftoppm. Covers the file structure,
// the page images and what they show, embedded audio, the three limits and
// cancellation.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { useExportPage } from './support/export-page.mjs';

const exported = useExportPage(['content', 'pdf']);
let scratch;
before(() => { scratch = mkdtempSync(path.join(tmpdir(), 'vessa-pdf-')); });
after(() => rmSync(scratch, { recursive: true, force: true }));

// Exports `source` in the page. `images` maps an attachment name to the pixel
// size of a generated PNG, `audio` a name to its bytes; the checkpoint fails
// as a cancellation on its `cancelAt`-th call. Answers the PDF's path, or the
// failure, with the checkpoint calls and canvas encodes made.
async function exportPDF(source, { type = 'Markdown', images = {}, audio = {}, cancelAt = 0 } = {}) {
  const audioBase64 = Object.fromEntries(Object.entries(audio).map(([name, bytes]) => [name, bytes.toString('base64')]));
  const answer = await exported.page.evaluate(async ({ source, type, images, audio, cancelAt }) => {
    const media = new Map();
    for (const [name, [width, height]] of Object.entries(images)) {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext('2d');
      context.fillStyle = '#2e5e76';
      context.fillRect(0, 0, width, height);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      media.set(`./assets/${name}`, { kind: 'image', name, file: new File([blob], name, { type: 'image/png' }) });
    }
    for (const [name, base64] of Object.entries(audio)) {
      const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
      media.set(`./assets/${name}`, { kind: 'audio', name, file: new File([bytes], name, { type: 'audio/mp4' }) });
    }
    let checkpoints = 0;
    let encodes = 0;
    const toBlob = HTMLCanvasElement.prototype.toBlob;
    HTMLCanvasElement.prototype.toBlob = function countedToBlob(...args) {
      encodes += 1;
      return toBlob.apply(this, args);
    };
    const checkpoint = () => {
      checkpoints += 1;
      if (checkpoints !== cancelAt) return;
      const cancelled = new Error('导出已取消');
      cancelled.name = 'AbortError';
      throw cancelled;
    };
    try {
      const blocks = window.VessaExportContent.parse({ name: '文稿.md', source, type, media });
      const pdf = await window.VessaWritePDF(blocks, checkpoint);
      const url = await new Promise((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result);
        reader.readAsDataURL(pdf);
      });
      return { type: pdf.type, base64: url.slice(url.indexOf(',') + 1), checkpoints, encodes };
    } catch (error) {
      return { error: `${error.name}: ${error.message}`, checkpoints, encodes };
    } finally {
      HTMLCanvasElement.prototype.toBlob = toBlob;
    }
  }, { source, type, images, audio: audioBase64, cancelAt });
  if (answer.error) return answer;
  const file = path.join(scratch, `${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(file, Buffer.from(answer.base64, 'base64'));
  return { file, type: answer.type, checkpoints: answer.checkpoints, encodes: answer.encodes };
}

const run = (program, ...args) => execFileSync(program, args, { encoding: 'utf8' });

// qpdf finds no fault, and the file is N A4 pages of one 1191×1684 JPEG each.
function assertPages(file, count) {
  assert.match(run('qpdf', '--check', file), /No syntax or stream encoding errors found/);
  const info = run('pdfinfo', file);
  assert.match(info, new RegExp(`^Pages:\\s+${count}$`, 'm'));
  assert.match(info, /^Page size:\s+595\.28 x 841\.89 pts/m);
  const images = run('pdfimages', '-list', file).trim().split('\n').slice(2).map((line) => line.trim().split(/\s+/));
  assert.deepEqual(images.map(([page, , kind, width, height, colour, , , encoding]) => [page, kind, width, height, colour, encoding]),
    Array.from({ length: count }, (_, index) => [String(index + 1), 'image', '1191', '1684', 'rgb', 'jpeg']));
}

// Page `number` rendered in grey; at 72 dpi one pixel is one point.
function render(file, number, dpi = 72) {
  const prefix = path.join(scratch, `page-${Math.random().toString(36).slice(2)}`);
  run('pdftoppm', '-f', String(number), '-l', String(number), '-r', String(dpi), '-gray', file, prefix);
  const name = readdirSync(scratch).find((entry) => entry.startsWith(path.basename(prefix)));
  const data = readFileSync(path.join(scratch, name));
  const [, width, height] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(data.toString('latin1', 0, 20)).map(Number);
  const start = data.length - width * height;
  return { width, height, at: (x, y) => data[start + y * width + x] };
}

// Dark pixels within [left, right) × [top, bottom), in points.
function ink(image, { left = 0, top = 0, right = image.width, bottom = image.height }) {
  let count = 0;
  for (let y = top; y < bottom; y += 1) for (let x = left; x < right; x += 1) if (image.at(x, y) < 160) count += 1;
  return count;
}

// The region's pixels as one string, to tell two drawings apart.
function pixels(image, { left, top, right, bottom }) {
  const values = [];
  for (let y = top; y < bottom; y += 1) for (let x = left; x < right; x += 1) values.push(image.at(x, y) < 160 ? 1 : 0);
  return values.join('');
}

const pageNumberBox = { left: 50, top: 800, right: 80, bottom: 820 };
const headingBox = { left: 50, top: 50, right: 400, bottom: 110 };
const cancelled = 'AbortError: 导出已取消';

describe('the file', () => {
  test('an empty document is one page showing only its number', async () => {
    const { file, type } = await exportPDF('');
    assert.equal(type, 'application/pdf');
    assertPages(file, 1);
    const page = render(file, 1);
    assert.ok(ink(page, pageNumberBox) > 0, 'the page number is drawn');
    assert.equal(ink(page, {}), ink(page, pageNumberBox), 'nothing but the number');
    // At the canvas's own resolution the last column and row are paper too,
    // though the page in points ends within them.
    const pixels = render(file, 1, 144);
    assert.deepEqual([pixels.width, pixels.height], [1191, 1684]);
    const edges = [];
    for (let y = 0; y < pixels.height; y += 1) edges.push(pixels.at(pixels.width - 1, y));
    for (let x = 0; x < pixels.width; x += 1) edges.push(pixels.at(x, pixels.height - 1));
    assert.ok(Math.min(...edges) > 240, `darkest edge pixel ${Math.min(...edges)}`);
  });

  test('header, objects and cross-reference table as laid out, with attachment names in both forms', async () => {
    const audio = { '录音 1.m4a': Buffer.from('first'), '🎵.m4a': Buffer.from('second') };
    const source = `# 标题\n\n[甲](<./assets/录音 1.m4a>)\n\n[乙](<./assets/🎵.m4a>)\n\n${'段落。'.repeat(700)}`;
    const { file } = await exportPDF(source, { audio });
    assertPages(file, 2);
    const bytes = readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 19)], [...Buffer.from('%PDF-1.4\n%'), 0xc3, 0xa2, 0xc3, 0xa3, 0xc3, 0x8f, 0xc3, 0x93, 0x0a]);
    const text = bytes.toString('latin1');
    // Two pages and two attachments: 2 + 3 × 2 objects, then 1 + 2 × 2.
    assert.match(text, /trailer\n<< \/Size 14 \/Root 1 0 R >>\nstartxref\n\d+\n%%EOF\n$/);
    assert.match(text, /1 0 obj\n<< \/Type \/Catalog \/Pages 2 0 R \/Names << \/EmbeddedFiles 9 0 R >> >>\nendobj/);
    assert.match(text, /2 0 obj\n<< \/Type \/Pages \/Count 2 \/Kids \[3 0 R 6 0 R\] >>/);
    assert.match(text, /4 0 obj\n<< \/Length 43 >>\nstream\nq\n595\.28 0 0 841\.89 0 0 cm\n\/PageImage Do\nQ\nendstream\nendobj/);
    const first = '<feff5f5597f300200031002e006d00340061>';
    const second = '<feffd83cdfb5002e006d00340061>';
    // Names sorted by code unit: U+5F55 before U+D83C.
    assert.match(text, new RegExp(`9 0 obj\n<< /Names \\[${first} 10 0 R ${second} 12 0 R\\] >>`));
    assert.match(text, new RegExp(`10 0 obj\n<< /Type /Filespec /F \\(___1\\.m4a\\) /UF ${first} /EF << /F 11 0 R >> >>`));
    assert.match(text, new RegExp(`12 0 obj\n<< /Type /Filespec /F \\(__\\.m4a\\) /UF ${second} /EF << /F 13 0 R >> >>`));
    assert.match(text, /11 0 obj\n<< \/Type \/EmbeddedFile \/Length 5 \/Params << \/Size 5 >> >>\nstream\nfirst\nendstream/);
  });

  test('audio attachments are embedded once each, byte for byte', async () => {
    const audio = {
      '录音 1.m4a': Buffer.from(Array.from({ length: 70000 }, (_, index) => (index * 7) % 256)),
      'b.m4a': Buffer.from([0, 10, 13, 255, 0x65, 0x6e, 0x64]),
    };
    const source = '[录音](<./assets/录音 1.m4a>)\n\n[again](<./assets/录音 1.m4a>)\n\n[b](./assets/b.m4a)';
    const { file } = await exportPDF(source, { audio });
    assertPages(file, 1);
    assert.deepEqual(run('pdfdetach', '-list', file).trim().split('\n'), ['2 embedded files', '1: b.m4a', '2: 录音 1.m4a']);
    const saved = path.join(scratch, 'saved');
    run('mkdir', '-p', saved);
    run('pdfdetach', '-saveall', '-o', saved, file);
    for (const [name, bytes] of Object.entries(audio)) assert.ok(readFileSync(path.join(saved, name)).equals(bytes), name);
  });
});

describe('what the pages show', () => {
  test('a CJK heading is drawn in real glyphs: ink where the heading is, different for different characters', async () => {
    const shown = await Promise.all(['# 雾散之前', '# 渡轮靠岸', ''].map(async (source) => render((await exportPDF(source)).file, 1)));
    const [first, second, blank] = shown;
    assert.ok(ink(first, headingBox) > 200, 'the heading leaves ink');
    assert.equal(ink(blank, headingBox), 0);
    // Missing glyphs would all be the same box.
    assert.notEqual(pixels(first, headingBox), pixels(second, headingBox));
  });

  test('long Chinese text and an overlong English word break within the content width', async () => {
    const source = `${'这是一段没有空格的中文文字'.repeat(20)}\n\n${'supercalifragilistic'.repeat(12)}`;
    const page = render((await exportPDF(source)).file, 1);
    const content = { left: 56, right: 540, top: 56, bottom: 400 };
    assert.equal(ink(page, { ...content, left: 541, right: page.width }), 0, 'nothing beyond the right margin');
    // Full lines reach close to the right edge, and there are several.
    assert.ok(ink(page, { ...content, left: 500 }) > 0);
    const rows = [];
    for (let y = content.top; y < content.bottom; y += 1) rows.push(ink(page, { ...content, top: y, bottom: y + 1 }) > 0);
    const lines = rows.filter((row, index) => row && !rows[index - 1]).length;
    assert.ok(lines >= 8, `${lines} lines`);
  });

  test('a heading near the bottom moves to the next page with room for its first line', async () => {
    // 40 code lines end at 56 + 40 × 16 + 9 = 705: the heading's 44 would fit, its 44 + 43 not.
    const code = Array.from({ length: 40 }, (_, index) => `line ${index}`).join('\n');
    const { file } = await exportPDF(`\`\`\`\n${code}\n\`\`\`\n# 标题\n\n正文`);
    assertPages(file, 2);
    assert.equal(ink(render(file, 1), { left: 0, right: 595, top: 706, bottom: 790 }), 0);
    assert.ok(ink(render(file, 2), headingBox) > 200);
  });
});

describe('limits', () => {
  // A code line is 16 points high: 45 fit on a page.
  const lines = (count) => Array.from({ length: count }, (_, index) => `第 ${index + 1} 行`).join('\n');

  test('36 pages are written; content for a 37th fails with nothing encoded past the 36th', async () => {
    const full = await exportPDF(lines(45 * 36), { type: '纯文本' });
    assertPages(full.file, 36);
    const over = await exportPDF(lines(45 * 36 + 1), { type: '纯文本' });
    assert.deepEqual({ error: over.error, encodes: over.encodes }, { error: 'Error: PDF 最多生成 36 页，请拆分文档。', encodes: 36 });
  });

  test('12 image blocks are drawn, the same image counting each time; a 13th fails', async () => {
    const images = { 'a.png': [40, 30], 'b.png': [2000, 1200] };
    const twelve = `${'![a](./assets/a.png)\n'.repeat(11)}![b](./assets/b.png)`;
    const { file } = await exportPDF(twelve, { images });
    // Eleven small images fill page 1; the large one, scaled to 483 × 290, goes to page 2.
    assertPages(file, 2);
    assert.ok(ink(render(file, 1), { left: 56, right: 96, top: 56 + 10 * 47, bottom: 56 + 10 * 47 + 30 }) > 1000);
    assert.ok(ink(render(file, 2), { left: 56, right: 539, top: 56, bottom: 346 }) > 100000);
    const failed = await exportPDF(`${twelve}\n![a](./assets/a.png)`, { images });
    assert.equal(failed.error, 'Error: 每次最多导出 12 张本机图片。');
  });

  test('12 distinct audio attachments are embedded; a 13th distinct one fails', async () => {
    const audio = Object.fromEntries(Array.from({ length: 13 }, (_, index) => [`r${index}.m4a`, Buffer.from(`audio ${index}`)]));
    const links = (count) => Array.from({ length: count }, (_, index) => `[r](./assets/r${index}.m4a)`);
    const { file } = await exportPDF([...links(12), ...links(12)].join('\n'), { audio });
    assert.equal(run('pdfdetach', '-list', file).split('\n')[0], '12 embedded files');
    const failed = await exportPDF(links(13).join('\n'), { audio });
    assert.equal(failed.error, 'Error: 每次最多导出 12 条音频。');
  });

  test('an image declaring too many pixels fails the export', async () => {
    const failed = await exportPDF('![a](./assets/a.png)', { images: { 'a.png': [6000, 4001] } });
    assert.equal(failed.error, 'Error: 部分图片超过 2400 万像素，请缩小后导出。');
  });
});

describe('the checkpoint', () => {
  test('is called at every block and before and after each page encode', async () => {
    // Three blocks on one page: 3 + 2.
    const { checkpoints, encodes } = await exportPDF('# 一\n\n二\n\n- 三');
    assert.deepEqual({ checkpoints, encodes }, { checkpoints: 5, encodes: 1 });
  });

  test('a cancellation stops the writer where it is raised', async () => {
    const source = `${'段落文字。'.repeat(2000)}\n\n尾`;
    // Calls: block 1, before and after page 1's encode (3), before page 2's.
    const stopped = await exportPDF(source, { cancelAt: 4 });
    assert.deepEqual(stopped, { error: cancelled, checkpoints: 4, encodes: 1 });
    const atStart = await exportPDF(source, { cancelAt: 1 });
    assert.deepEqual(atStart, { error: cancelled, checkpoints: 1, encodes: 0 });
  });
});

test('the page met no errors', () => assert.deepEqual(exported.problems, []));
