// The PDF writer in the real app's web view (WebKitGTK): the same export
// scripts as in the browser write a file that qpdf, pdfimages and pdfdetach
// accept, whose page shows real CJK glyphs and the drawn picture.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { loadExportScripts } from './lib/export-scripts.mjs';
import { useApp } from './lib/fixture.mjs';

const run = (program, ...args) => execFileSync(program, args, { encoding: 'utf8' });

// Page 1 at 72 dpi in grey, one pixel per point, rendered beside the file.
function render(file) {
  run('pdftoppm', '-f', '1', '-l', '1', '-r', '72', '-gray', '-singlefile', file, file);
  const data = readFileSync(`${file}.pgm`);
  const [, width, height] = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(data.toString('latin1', 0, 20)).map(Number);
  return { data: data.subarray(data.length - width * height), width };
}

// The dark pixels of a region as a string, and their count.
function region({ data, width }, { left, top, right, bottom }) {
  let pixels = '';
  for (let y = top; y < bottom; y += 1) for (let x = left; x < right; x += 1) pixels += data[y * width + x] < 160 ? 1 : 0;
  return { pixels, ink: pixels.split('1').length - 1 };
}

describe('the PDF writer in the desktop app', () => {
  const context = useApp();
  let dir;
  let written = 0;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'vessa-export-pdf-'));
    await context.session.setScriptTimeout(60000);
    await loadExportScripts(context.session, ['content', 'pdf']);
  });
  after(() => rmSync(dir, { recursive: true, force: true }));

  // The PDF of `source` with a 300×200 picture "p.png" and the attachment
  // "录音.m4a" holding `audio`, written to a file; or the failure's text.
  async function exportPDF(source, audio) {
    const answer = await context.session.executeAsync(`
      const [source, audio, done] = arguments;
      (async () => {
        const canvas = document.createElement('canvas');
        canvas.width = 300;
        canvas.height = 200;
        const drawing = canvas.getContext('2d');
        drawing.fillStyle = '#2e5e76';
        drawing.fillRect(0, 0, 300, 200);
        const picture = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
        const bytes = Uint8Array.from(atob(audio), (char) => char.charCodeAt(0));
        const media = new Map([
          ['./assets/p.png', { kind: 'image', name: 'p.png', file: new File([picture], 'p.png', { type: 'image/png' }) }],
          ['./assets/录音.m4a', { kind: 'audio', name: '录音.m4a', file: new File([bytes], '录音.m4a', { type: 'audio/mp4' }) }],
        ]);
        const blocks = window.VessaExportContent.parse({ name: 'a.md', source, type: 'Markdown', media });
        const pdf = await window.VessaWritePDF(blocks, () => {});
        const url = await new Promise((resolve) => {
          const reader = new FileReader();
          reader.onload = () => resolve(reader.result);
          reader.readAsDataURL(pdf);
        });
        return { pdf: url.slice(url.indexOf(',') + 1) };
      })().then(done, (error) => done({ error: error.name + ': ' + error.message }));`, [source, audio.toString('base64')]);
    if (answer.error) return answer;
    written += 1;
    const file = join(dir, `export-${written}.pdf`);
    writeFileSync(file, Buffer.from(answer.pdf, 'base64'));
    return { file };
  }

  test('one JPEG page with the heading in CJK glyphs, the picture and the attachment byte for byte', async () => {
    const audio = Buffer.from(Array.from({ length: 4096 }, (_, index) => (index * 31) % 256));
    const files = [];
    for (const heading of ['雾散之前', '渡轮靠岸']) {
      const written = await exportPDF(`# ${heading}\n\n![图](./assets/p.png)\n\n[录音](<./assets/录音.m4a>)`, audio);
      assert.equal(written.error, undefined);
      files.push(written.file);
    }
    const [file, other] = files;
    assert.match(run('qpdf', '--check', file), /No syntax or stream encoding errors found/);
    const images = run('pdfimages', '-list', file).trim().split('\n').slice(2).map((line) => line.trim().split(/\s+/).slice(0, 9).join(' '));
    assert.deepEqual(images, ['1 0 image 1191 1684 rgb 3 8 jpeg']);
    run('pdfdetach', '-save', '1', '-o', join(dir, 'saved.m4a'), file);
    assert.ok(readFileSync(join(dir, 'saved.m4a')).equals(audio));

    const heading = { left: 50, top: 50, right: 400, bottom: 110 };
    const page = render(file);
    const shown = region(page, heading);
    assert.ok(shown.ink > 200, 'the heading leaves ink');
    // Missing glyphs would be the same boxes for both headings.
    assert.notEqual(shown.pixels, region(render(other), heading).pixels);
    // The picture, 300 × 200 points, below the heading's 44 + 8.
    const picture = region(page, { left: 60, top: 112, right: 352, bottom: 304 });
    assert.equal(picture.ink, 292 * 192);
  });
});
