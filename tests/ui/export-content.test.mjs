// The export content model in a served page: what each kind of line
// becomes, image scaling, image decoding with its pixel limit (refused from
// the header before any decoding where the header says so) and canvas
// encoding that must yield the asked type.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { crc32 } from 'node:zlib';
import { useExportPage } from './support/export-page.mjs';

const exported = useExportPage(['content']);
const tooManyPixels = '部分图片超过 2400 万像素，请缩小后导出。';
const encodeFailed = '页面图像编码失败。';

// Blocks of a snapshot; `media` maps a key to {kind, name, loaded}; a block's
// file shows as the file's name.
function parse(source, { type = 'Markdown', media = {} } = {}) {
  return exported.page.evaluate(({ source, type, media }) => {
    const map = new Map(Object.entries(media).map(([key, { kind, name, loaded }]) => (
      [key, { kind, name, file: loaded ? new File(['x'], `${name}.bytes`) : undefined }])));
    return window.VessaExportContent.parse({ name: '文稿.md', source, type, media: map })
      .map((block) => (block.file ? { ...block, file: block.file.name } : block));
  }, { source, type, media });
}

const text = (value) => ({ kind: 'paragraph', runs: [{ text: value }] });
const image = { kind: 'image', name: 'a.png', loaded: true };

describe('reading a document into blocks', () => {
  const cases = [
    ['a document that is not Markdown is one code block of all its lines, CRLF and CR included',
      '# 标题\r\n- 项\r```', { type: '纯文本' },
      [{ kind: 'code', lines: ['# 标题', '- 项', '```'] }]],
    ['JSON is not read as Markdown either', '{"a": "**b**"}', { type: 'JSON' },
      [{ kind: 'code', lines: ['{"a": "**b**"}'] }]],
    ['no setext headings: --- under a line is a rule, === is paragraph text', 'Title\n---\nNext\n===', {},
      [text('Title'), { kind: 'rule' }, text('Next ===')]],
    ['# alone is no heading but starts a paragraph', '甲\n#\n乙', {}, [text('甲'), text('# 乙')]],
    ['up to three spaces before a heading, its closing hashes dropped; four spaces make text',
      '   ## 小节 ##\n    ## 小节', {},
      [{ kind: 'heading', level: 2, runs: [{ text: '小节' }] }, text('## 小节')]],
    ['full-width marks and glued Han titles are headings; #tag is text', '＃ 全角\n###标题\n#tag', {},
      [{ kind: 'heading', level: 1, runs: [{ text: '全角' }] }, { kind: 'heading', level: 3, runs: [{ text: '标题' }] }, text('#tag')]],
    ['each quote line is its own block; one quote level is removed; a note label is dropped',
      '> 甲\n> 乙\n> > x\n> [!NOTE] 注意', {},
      [{ kind: 'quote', runs: [{ text: '甲' }] }, { kind: 'quote', runs: [{ text: '乙' }] },
        { kind: 'quote', runs: [{ text: '> x' }] }, { kind: 'quote', runs: [{ text: '注意' }] }]],
    ['list items: task boxes stay text, depth from the indentation, ordered labels as written',
      '- [ ] 任务\n    - x\n\t\t- y\n1. 一\n12) 二', {},
      [{ kind: 'list', label: '•', depth: 0, runs: [{ text: '[ ] 任务' }] },
        { kind: 'list', label: '•', depth: 2, runs: [{ text: 'x' }] },
        { kind: 'list', label: '•', depth: 3, runs: [{ text: 'y' }] },
        { kind: 'list', label: '1.', depth: 0, runs: [{ text: '一' }] },
        { kind: 'list', label: '12)', depth: 0, runs: [{ text: '二' }] }]],
    ['an image line with a loaded image attachment is an image block', '![图](<./assets/a.png>)',
      { media: { './assets/a.png': image } },
      [{ kind: 'image', file: 'a.png.bytes', caption: '图', name: 'a.png' }]],
    ['an image line to an audio entry, or to one not loaded, stays a link paragraph',
      '![图](<./assets/a.png>)\n![](./assets/b.png)',
      { media: { './assets/a.png': { ...image, kind: 'audio' }, './assets/b.png': { ...image, name: 'b.png', loaded: false } } },
      [text('[图] (./assets/a.png)'), text('[./assets/b.png] (./assets/b.png)')]],
    ['a link line without "!" to an audio entry is an audio block; an empty caption is the target',
      '[录音](<./assets/r.m4a>)\n[](<./assets/r.m4a>)  ',
      { media: { './assets/r.m4a': { kind: 'audio', name: 'r.m4a', loaded: true } } },
      [{ kind: 'audio', file: 'r.m4a.bytes', caption: '录音', name: 'r.m4a' },
        { kind: 'audio', file: 'r.m4a.bytes', caption: './assets/r.m4a', name: 'r.m4a' }]],
    ['a table with escaped pipes, short rows padded; alignment is not kept',
      '前\n| a | b |\n|:--|--:|\n| x \\| y |\n后', {},
      [text('前'), { kind: 'table', rows: [['a', 'b'], ['x | y', '']] }, text('后')]],
    ['a table whose body line is wider than the header is paragraph text', '| a |\n| --- |\n| x | y |', {},
      [text('| a | | --- | | x | y |')]],
    ['a highlight block takes its lines verbatim; without ":::" it swallows the rest',
      '::: highlight mint\n**甲**\n```\n:::\n后\n::: highlight\n# 不是标题\n| a |', {},
      [{ kind: 'highlight', tone: 'mint', lines: ['**甲**', '```'] }, text('后'),
        { kind: 'highlight', tone: 'amber', lines: ['# 不是标题', '| a |'] }]],
    ['a fence closes on its own character, at least as long, followed by blanks only',
      '````js\n```\n````x\n~~~~\n```` \t\n   ~~~\n# 不是标题\n~~~\n后', {},
      [{ kind: 'code', lines: ['```', '````x', '~~~~'], marker: '````' },
        { kind: 'code', lines: ['# 不是标题'], marker: '~~~' }, text('后')]],
    ['a fence line ends a paragraph; an unclosed fence runs to the end', '甲\n```\n\n乙', {},
      [text('甲'), { kind: 'code', lines: ['', '乙'], marker: '```' }]],
    ['paragraph lines join with one space; a blank line ends the paragraph', '甲\n  乙  \n\n丙', {},
      [text('甲 乙'), text('丙')]],
    ['inline runs: strong, emphasis, code, links as text and target; the rest stays as written',
      '**粗体**与*斜体*和`代码`\n见[文](http://x) _下_ ~~删~~', {},
      [{ kind: 'paragraph', runs: [{ text: '粗体', bold: true }, { text: '与' }, { text: '斜体', italic: true },
        { text: '和' }, { text: '代码', code: true }, { text: ' 见' }, { text: '文 (http://x)' }, { text: ' _下_ ~~删~~' }] }]],
    ['rules of -, * or _ with blanks between; "* * *" is a rule, not a list', '* * *\n_ _ _\n- - -', {},
      [{ kind: 'rule' }, { kind: 'rule' }, { kind: 'rule' }]],
    ['an empty document has no blocks', '', {}, []],
  ];
  for (const [name, source, options, expected] of cases) {
    test(name, async () => assert.deepEqual(await parse(source, options), expected));
  }
});

test('imageSize scales down into the box, rounds, keeps at least a pixel and never enlarges', async () => {
  const cases = [
    [[4000, 1000, 483.28, 360], [483, 121]],
    [[10, 10, 100, 100], [10, 10]],
    [[1000, 4000, 483.28, 360], [90, 360]],
    [[10000, 10, 100, 100], [100, 1]],
  ];
  const sizes = await exported.page.evaluate((list) => list.map((args) => window.VessaExportContent.imageSize(...args)), cases.map(([args]) => args));
  assert.deepEqual(sizes, cases.map(([, size]) => size));
});

// Headers that declare more than 24 million pixels, followed by no image data.
const u16 = (value, little) => { const b = Buffer.alloc(2); little ? b.writeUInt16LE(value) : b.writeUInt16BE(value); return b; };
const u32 = (value) => { const b = Buffer.alloc(4); b.writeUInt32BE(value); return b; };
const box = (type, ...parts) => { const body = Buffer.concat(parts); return Buffer.concat([u32(8 + body.length), Buffer.from(type), body]); };
const riff = (chunk, body) => Buffer.concat([Buffer.from('RIFF'), Buffer.alloc(4), Buffer.from('WEBP'), Buffer.from(chunk), u16(body.length, true), Buffer.alloc(2), body]);
const u24le = (value) => Buffer.from([value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff]);
const jpegSegment = (marker, body) => Buffer.concat([Buffer.from([0xff, marker]), u16(body.length + 2), body]);

const declaredHeaders = {
  'PNG 50000×50000': (() => {
    const ihdr = Buffer.concat([Buffer.from('IHDR'), u32(50000), u32(50000), Buffer.from([8, 6, 0, 0, 0])]);
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), u32(13), ihdr, u32(crc32(ihdr))]);
  })(),
  'GIF 65535×65535': Buffer.concat([Buffer.from('GIF89a'), u16(65535, true), u16(65535, true), Buffer.from([0, 0, 0])]),
  'WebP VP8 16383×16383': riff('VP8 ', Buffer.concat([Buffer.from([0x10, 0x02, 0x00, 0x9d, 0x01, 0x2a]), u16(16383, true), u16(16383, true)])),
  'WebP VP8L 16384×16384': riff('VP8L', Buffer.concat([Buffer.from([0x2f]), (() => { const b = Buffer.alloc(4); b.writeUInt32LE(16383 | (16383 << 14)); return b; })()])),
  'WebP VP8X 10000×10000': riff('VP8X', Buffer.concat([Buffer.alloc(4), u24le(9999), u24le(9999)])),
  // Two full-size segments before the frame header: the header is found by
  // walking the segments, not in a fixed prefix.
  'JPEG 65535×65535 behind 128 KiB of segments': Buffer.concat([
    Buffer.from([0xff, 0xd8]), jpegSegment(0xe1, Buffer.alloc(65533)), jpegSegment(0xe2, Buffer.alloc(65533)),
    jpegSegment(0xc2, Buffer.concat([Buffer.from([8]), u16(65535), u16(65535), Buffer.from([1, 1, 0x11, 0])])),
  ]),
  'AVIF 20000×20000': Buffer.concat([
    box('ftyp', Buffer.from('avif'), Buffer.alloc(4), Buffer.from('mif1avif')),
    box('meta', Buffer.alloc(4), box('hdlr', Buffer.alloc(8), Buffer.from('pict'), Buffer.alloc(13)),
      box('iprp', box('ipco', box('ispe', Buffer.alloc(4), u32(512), u32(512)), box('ispe', Buffer.alloc(4), u32(20000), u32(20000))))),
    box('mdat', Buffer.alloc(16)),
  ]),
};

// Runs `decodeImage` on the bytes (base64, then `padding` zero bytes) and
// counts the engine's decodes meanwhile.
function decode(base64, { padding = 0, type = '' } = {}) {
  return exported.page.evaluate(async ({ base64, padding, type }) => {
    const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
    const file = new File([bytes, new Uint8Array(padding)], 'image', { type });
    const original = window.createImageBitmap;
    let decodes = 0;
    window.createImageBitmap = (...args) => {
      decodes += 1;
      return original.apply(window, args);
    };
    try {
      const bitmap = await window.VessaExportContent.decodeImage(file);
      const size = [bitmap.width, bitmap.height];
      bitmap.close();
      return { size, decodes };
    } catch (error) {
      return { error: error.message, decodes };
    } finally {
      window.createImageBitmap = original;
    }
  }, { base64, padding, type });
}

// A canvas of the size encoded by the engine, as base64.
function encoded(width, height, type) {
  return exported.page.evaluate(async ({ width, height, type }) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    context.fillStyle = '#4b657c';
    context.fillRect(0, 0, width / 2, height / 2);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, type, 0.8));
    canvas.width = 0;
    if (blob?.type !== type) throw new Error(`the engine does not write ${type}`);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let binary = '';
    for (let index = 0; index < bytes.length; index += 0x8000) binary += String.fromCharCode(...bytes.subarray(index, index + 0x8000));
    return btoa(binary);
  }, { width, height, type });
}

describe('decoding an image within 24 million pixels', () => {
  for (const [name, bytes] of Object.entries(declaredHeaders)) {
    test(`a header that declares too many pixels is refused before decoding: ${name}`, async () => {
      assert.deepEqual(await decode(bytes.toString('base64')), { error: tooManyPixels, decodes: 0 });
    });
  }

  test('the engine\'s own files of 4900×4900 pixels are refused from their headers', async () => {
    for (const type of ['image/png', 'image/jpeg', 'image/webp']) {
      assert.deepEqual(await decode(await encoded(4900, 4900, type)), { error: tooManyPixels, decodes: 0 }, type);
    }
  });

  test('exactly 24 million pixels decode, and small files of every written type keep their size', async () => {
    assert.deepEqual(await decode(await encoded(6000, 4000, 'image/jpeg')), { size: [6000, 4000], decodes: 1 });
    for (const type of ['image/png', 'image/jpeg', 'image/webp']) {
      assert.deepEqual(await decode(await encoded(300, 200, type)), { size: [300, 200], decodes: 1 }, type);
    }
  });

  test('a format without a readable header is refused after decoding when too large', async () => {
    // A 1-bit BMP of 5000×5000: 25 million pixels in 3 MB.
    const header = Buffer.alloc(62);
    header.write('BM', 0);
    header.writeUInt32LE(62 + 628 * 5000, 2);
    header.writeUInt32LE(62, 10);
    header.writeUInt32LE(40, 14);
    header.writeInt32LE(5000, 18);
    header.writeInt32LE(5000, 22);
    header.writeUInt16LE(1, 26);
    header.writeUInt16LE(1, 28);
    header.writeUInt32LE(2, 46);
    header.writeUInt32LE(0xffffff, 58);
    assert.deepEqual(await decode(header.toString('base64'), { padding: 628 * 5000 }), { error: tooManyPixels, decodes: 1 });
  });

  test('bytes the engine cannot decode fail with the engine\'s error', async () => {
    const { error, decodes } = await decode(Buffer.from('不是图片').toString('base64'), { type: 'image/png' });
    assert.equal(decodes, 1);
    assert.ok(error && error !== tooManyPixels, error);
  });
});

test('canvasBlob yields the asked type or fails: no fallback to PNG, no empty result', async () => {
  const results = await exported.page.evaluate(async (cases) => Promise.all(cases.map(async ([width, mime]) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = width;
    try {
      const blob = await window.VessaExportContent.canvasBlob(canvas, mime, 0.94);
      return `${blob.type} ${blob.size > 0}`;
    } catch (error) {
      return error.message;
    }
  })), [[4, 'image/jpeg'], [4, 'image/png'], [4, 'image/x-unknown'], [0, 'image/jpeg']]);
  assert.deepEqual(results, ['image/jpeg true', 'image/png true', encodeFailed, encodeFailed]);
});

test('the page met no errors', () => assert.deepEqual(exported.problems, []));
