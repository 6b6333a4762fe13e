// The DOCX writer inside the real app's web view (WebKitGTK): a Markdown
// document with a picture and an audio attachment becomes a package that
// unzip and xmllint accept, with the picture re-encoded as PNG.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { loadExportScripts } from './lib/export-scripts.mjs';
import { useApp } from './lib/fixture.mjs';

const audioBytes = Buffer.from(Array.from({ length: 2048 }, (_, i) => (i * 31 + 7) % 256));
const markdown = '# 港口 **笔记**\n\n- 一 `a<b`\n\n| 甲 | 乙 |\n| --- | --- |\n| x \\| y | z |\n\n![图](<./assets/p.png>)\n\n[录音](<./assets/r.mp3>)\n';

describe('DOCX export in the desktop web view', () => {
  const context = useApp();
  const scratch = mkdtempSync(join(tmpdir(), 'vessa-docx-desktop-'));
  after(() => rmSync(scratch, { recursive: true, force: true }));

  test('a document with a picture and audio becomes a package the readers accept', async () => {
    await loadExportScripts(context.session, ['content', 'docx']);
    const result = await context.session.executeAsync(`
      const [source, audio, done] = arguments;
      const picture = () => new Promise((resolve) => {
        const canvas = document.createElement('canvas');
        canvas.width = 1600;
        canvas.height = 1200;
        const context = canvas.getContext('2d');
        context.fillStyle = '#2a6f97';
        context.fillRect(0, 0, 1600, 1200);
        canvas.toBlob(resolve, 'image/png');
      });
      (async () => {
        const audioFile = new File([Uint8Array.from(atob(audio), (c) => c.charCodeAt(0))], 'r.mp3', { type: 'audio/mpeg' });
        const media = new Map([
          ['./assets/p.png', { name: 'p.png', kind: 'image', type: 'image/png', file: new File([await picture()], 'p.png', { type: 'image/png' }) }],
          ['./assets/r.mp3', { name: 'r.mp3', kind: 'audio', type: 'audio/mpeg', file: audioFile }],
        ]);
        const blocks = VessaExportContent.parse({ name: 'n.md', source, type: 'Markdown', media });
        const blob = await VessaWriteDOCX(blocks, () => {});
        const bytes = new Uint8Array(await blob.arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return { type: blob.type, bytes: btoa(text) };
      })().then(done, (error) => done({ error: String(error) }));`, [markdown, audioBytes.toString('base64')]);
    assert.equal(result.error, undefined);
    assert.equal(result.type, 'application/vnd.openxmlformats-officedocument.wordprocessingml.document');

    const file = join(scratch, 'export.docx');
    writeFileSync(file, Buffer.from(result.bytes, 'base64'));
    execFileSync('unzip', ['-tq', file]);
    assert.deepEqual(execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).trim().split('\n'), [
      '[Content_Types].xml', '_rels/.rels', 'word/_rels/document.xml.rels', 'word/styles.xml', 'word/document.xml',
      'word/media/image1.png', 'word/media/audio1.mp3',
    ]);
    const parts = join(scratch, 'parts');
    execFileSync('unzip', ['-q', file, '-d', parts]);
    for (const name of ['[Content_Types].xml', '_rels/.rels', 'word/_rels/document.xml.rels', 'word/styles.xml', 'word/document.xml']) {
      execFileSync('xmllint', ['--noout', join(parts, name)]);
    }
    const png = readFileSync(join(parts, 'word/media/image1.png'));
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1160, 870]);
    assert.deepEqual(readFileSync(join(parts, 'word/media/audio1.mp3')), audioBytes);
    const document = readFileSync(join(parts, 'word/document.xml'), 'utf8');
    for (const piece of ['<w:pStyle w:val="Heading1"/>', 'a&lt;b', 'x | y', '<wp:extent cx="5476875" cy="4105275"/>', '音频附件 · 录音']) {
      assert.ok(document.includes(piece), piece);
    }
  });
});
