// The DOCX writer in the served page: a Markdown document with every kind of
// block goes through the content model and the writer, and the package is
// checked with real readers (unzip, xmllint, LibreOffice, pdftotext); then
// the text escaping, the limits, cancellation and yielding.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { useExportPage } from './support/export-page.mjs';

const exported = useExportPage(['content', 'docx']);
const scratchDirs = [];
after(() => Promise.all(scratchDirs.map((dir) => rm(dir, { recursive: true, force: true }))));

async function scratchDir() {
  const dir = await mkdtemp(path.join(tmpdir(), 'vessa-docx-'));
  scratchDirs.push(dir);
  return dir;
}

// Runs in the page: the helpers the tests call.
function installHelpers() {
  const picture = async (width, height) => {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d');
    const gradient = context.createLinearGradient(0, 0, width, height);
    gradient.addColorStop(0, '#2a6f97');
    gradient.addColorStop(1, '#f4a261');
    context.fillStyle = gradient;
    context.fillRect(0, 0, width, height);
    return canvas.convertToBlob({ type: 'image/png' });
  };
  const decode = (base64) => Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
  const pictures = new Map();
  // A file from { name, type } with either `bytes` (base64) or a picture's
  // `width` and `height`.
  window.fileOf = async ({ name, type, bytes, width, height }) => {
    const key = `${width}x${height}`;
    if (bytes === undefined && !pictures.has(key)) pictures.set(key, await picture(width, height));
    return new File([bytes === undefined ? pictures.get(key) : decode(bytes)], name, { type });
  };
  // The record's attachment map, keyed as the shell keys it.
  window.mediaMap = async (described) => new Map(await Promise.all(described.map(async (entry) => [
    `./assets/${entry.name}`, { name: entry.name, kind: entry.kind, type: entry.type, file: await window.fileOf(entry) }])));
  // Hand-made blocks whose `file` is a description for fileOf.
  window.withFiles = (blocks) => Promise.all(blocks.map(async (block) => (block.file ? { ...block, file: await window.fileOf(block.file) } : block)));
  window.base64 = async (blob) => {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  // Exports Markdown `source` with the described media; answers the package
  // as base64 and its media type.
  window.exportMarkdown = async (source, described) => {
    const blocks = VessaExportContent.parse({ name: 'doc.md', source, type: 'Markdown', media: await window.mediaMap(described) });
    const blob = await VessaWriteDOCX(blocks, () => {});
    return { type: blob.type, bytes: await window.base64(blob) };
  };
}

let helpersReady;
async function writerPage() {
  helpersReady ??= exported.page.evaluate(installHelpers);
  await helpersReady;
  return exported;
}

// Writes the package to a temporary file and unpacks it beside it.
async function unpack(bytes) {
  const dir = await scratchDir();
  const file = path.join(dir, 'export.docx');
  await writeFile(file, Buffer.from(bytes, 'base64'));
  execFileSync('unzip', ['-q', file, '-d', path.join(dir, 'parts')]);
  const part = (name) => readFile(path.join(dir, 'parts', name));
  return { dir, file, part, text: async (name) => (await part(name)).toString('utf8') };
}

const xmlParts = ['[Content_Types].xml', '_rels/.rels', 'word/_rels/document.xml.rels', 'word/styles.xml', 'word/document.xml'];
const docxType = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

const markdown = `# 雾散之前

第一段有 **粗体**、*斜体* 和 \`代码\`。
第二行接上。

- 第一项
  - 嵌套项
1. 有序一
2. 有序二

> 引用一句

::: highlight sky
高亮内容
:::

---

| 名称 | 说明 |
| --- | --- |
| 管道 | a \\| b |
| 末行 | 结束 |

\`\`\`js
const harbour = 1;
\`\`\`

![海港](<./assets/harbour.png>)

[录音](<./assets/voice.mp3>)

[再听一次](<./assets/voice.mp3>)

结尾段落。
`;

// Not a real MP3: the writer stores the bytes as they are.
const audioBytes = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 37 + 11) % 256));

describe('a Markdown document as DOCX, checked by real readers', () => {
  let result;
  let unpacked;
  const exportOnce = async () => {
    if (unpacked) return;
    const { page } = await writerPage();
    result = await page.evaluate(([source, audio]) => window.exportMarkdown(source, [
      { name: 'harbour.png', kind: 'image', type: 'image/png', width: 4000, height: 3000 },
      { name: 'voice.mp3', kind: 'audio', type: 'audio/mpeg', bytes: audio },
    ]), [markdown, audioBytes.toString('base64')]);
    unpacked = await unpack(result.bytes);
  };

  test('a sound ZIP of stored entries in the package order, every XML part well formed', async () => {
    await exportOnce();
    assert.equal(result.type, docxType);
    execFileSync('unzip', ['-tq', unpacked.file]);
    const names = execFileSync('unzip', ['-Z1', unpacked.file], { encoding: 'utf8' }).trim().split('\n');
    assert.deepEqual(names, [...xmlParts, 'word/media/image1.png', 'word/media/audio1.mp3']);
    const details = execFileSync('unzip', ['-Zv', unpacked.file], { encoding: 'utf8' });
    assert.equal(details.match(/compression method:\s+none \(stored\)/g).length, names.length);
    assert.equal(details.match(/file last modified on \(DOS date\/time\):\s+1980 Jan 1 00:00:00/g).length, names.length);
    for (const name of xmlParts) execFileSync('xmllint', ['--noout', path.join(unpacked.dir, 'parts', name)]);
  });

  test('the picture is a PNG scaled into 1160 × 940 and shown at most 575 × 470; the audio is stored once, byte for byte', async () => {
    await exportOnce();
    const png = await unpacked.part('word/media/image1.png');
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1160, 870]);
    assert.deepEqual(await unpacked.part('word/media/audio1.mp3'), audioBytes);

    const document = await unpacked.text('word/document.xml');
    assert.match(document, /<wp:extent cx="5476875" cy="4105275"\/><wp:docPr id="1" name="Image 1" descr="海港"\/>/);
    assert.match(document, /<a:blip r:embed="rIdMedia1"\/>/);
    assert.equal(document.match(/音频附件 · (录音|再听一次)/g).join(','), '音频附件 · 录音,音频附件 · 再听一次');
    const relations = await unpacked.text('word/_rels/document.xml.rels');
    assert.match(relations, /Id="rIdMedia1" Type="http:\/\/schemas\.openxmlformats\.org\/officeDocument\/2006\/relationships\/image" Target="media\/image1\.png"/);
    assert.match(relations, /Id="rIdAudio1" Type="[^"]+\/audio" Target="media\/audio1\.mp3"/);
    assert.match(await unpacked.text('[Content_Types].xml'), /<Override PartName="\/word\/media\/audio1\.mp3" ContentType="audio\/mpeg"\/><\/Types>$/);
  });

  test('the blocks keep their styles, indents, shading and table grid', async () => {
    await exportOnce();
    const document = await unpacked.text('word/document.xml');
    const expected = [
      '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t xml:space="preserve">雾散之前</w:t></w:r></w:p>',
      '<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">粗体</w:t></w:r>',
      '<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">斜体</w:t></w:r>',
      '<w:r><w:rPr><w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/></w:rPr><w:t xml:space="preserve">代码</w:t></w:r>',
      '<w:p><w:pPr><w:ind w:left="480"/></w:pPr><w:r><w:t xml:space="preserve">•  </w:t></w:r><w:r><w:t xml:space="preserve">嵌套项</w:t></w:r></w:p>',
      '<w:p><w:pPr><w:ind w:left="240"/></w:pPr><w:r><w:t xml:space="preserve">2.  </w:t></w:r>',
      '<w:p><w:pPr><w:pStyle w:val="Quote"/></w:pPr><w:r><w:t xml:space="preserve">引用一句</w:t></w:r></w:p>',
      '<w:p><w:pPr><w:shd w:val="clear" w:fill="DCEFFC"/></w:pPr><w:r><w:t xml:space="preserve">高亮内容</w:t></w:r></w:p>',
      '<w:pBdr><w:bottom w:val="single" w:sz="4" w:space="3" w:color="D6D9E1"/></w:pBdr>',
      '<w:tblGrid><w:gridCol w:w="4613"/><w:gridCol w:w="4613"/></w:tblGrid>',
      '<w:tc><w:p><w:r><w:t xml:space="preserve">a | b</w:t></w:r></w:p></w:tc>',
      '<w:p><w:pPr><w:pStyle w:val="Code"/></w:pPr><w:r><w:t xml:space="preserve">const harbour = 1;</w:t></w:r></w:p>',
    ];
    let from = 0;
    for (const piece of expected) {
      const at = document.indexOf(piece, from);
      assert.ok(at >= 0, `missing in order: ${piece}`);
      from = at + piece.length;
    }
    assert.match(document, /<w:sectPr><w:pgSz w:w="11906" w:h="16838"\/><w:pgMar w:top="1260" w:right="1340" w:bottom="1260" w:left="1340" w:header="500" w:footer="500" w:gutter="0"\/><\/w:sectPr><\/w:body><\/w:document>$/);
    const styles = await unpacked.text('word/styles.xml');
    assert.match(styles, /<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"\/><w:basedOn w:val="Normal"\/><w:pPr><w:keepNext\/><w:keepLines\/><w:spacing w:before="180" w:after="140"\/><w:outlineLvl w:val="1"\/><\/w:pPr><w:rPr><w:b\/><w:sz w:val="32"\/><w:szCs w:val="32"\/><\/w:rPr><\/w:style>/);
  });

  test('LibreOffice reads it: heading, list item, table cell and picture in the converted PDF', async () => {
    await exportOnce();
    const profile = await scratchDir();
    execFileSync('libreoffice', ['--headless', `-env:UserInstallation=file://${profile}`, '--convert-to', 'pdf', '--outdir', unpacked.dir, unpacked.file],
      { stdio: 'ignore', timeout: 180_000 });
    const pdf = path.join(unpacked.dir, 'export.pdf');
    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    // pdftotext guesses spaces from glyph gaps ("a | b" comes out as "a|b"),
    // so blanks are left out of the comparison.
    const bare = (value) => value.replace(/[ \t]+/g, '');
    const order = ['雾散之前', '粗体', '嵌套项', '有序二', '引用一句', '高亮内容', 'a | b', 'const harbour = 1;', '音频附件 · 录音', '音频附件 · 再听一次', '结尾段落'];
    const positions = order.map((piece) => bare(text).indexOf(bare(piece)));
    assert.ok(positions.every((at) => at >= 0), `missing from the PDF text: ${order.filter((_, i) => positions[i] < 0)}\n${text}`);
    assert.deepEqual([...positions].sort((a, b) => a - b), positions);
    // A PNG with alpha comes with a soft mask row of its own.
    const images = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).trim().split('\n').slice(2)
      .map((row) => row.trim().split(/\s+/)).filter((columns) => columns[2] === 'image');
    assert.deepEqual(images.map((columns) => columns.slice(3, 5)), [['1160', '870']]);
  });
});

// Runs in the page: writes hand-made blocks (files described as for fileOf)
// and answers the package as base64.
async function writeBlocks(blocks) {
  const blob = await VessaWriteDOCX(await window.withFiles(blocks), () => {});
  return window.base64(blob);
}

describe('text in the XML parts', () => {
  test('escaping and characters XML cannot hold, each part still well formed', async () => {
    const { page } = await writerPage();
    const cases = [
      ['markup characters', 'a<b & \'c\' "d" >', '<w:t xml:space="preserve">a&lt;b &amp; &apos;c&apos; &quot;d&quot; &gt;</w:t>'],
      ['a tab splits the text around w:tab', 'x\ty', '<w:t xml:space="preserve">x</w:t><w:tab/><w:t xml:space="preserve">y</w:t>'],
      ['a leading tab leaves an empty w:t', '\tz', '<w:t xml:space="preserve"></w:t><w:tab/><w:t xml:space="preserve">z</w:t>'],
      ['controls, lone surrogates and U+FFFE become U+FFFD', 'a\u0001b\u001fc\ud800d\udc00e\ufffef', '<w:t xml:space="preserve">a\ufffdb\ufffdc\ufffdd\ufffde\ufffdf</w:t>'],
      ['pairs, CJK and LF stay', '😀 汉字\n', '<w:t xml:space="preserve">😀 汉字\n</w:t>'],
    ];
    const blocks = [
      ...cases.map(([, text]) => ({ kind: 'paragraph', runs: [{ text }] })),
      { kind: 'audio', name: 'a&b.ogg', caption: '<声音>', file: { name: 'a&b.ogg', type: 'audio/ogg', bytes: 'b2dn' } },
    ];
    const bytes = await page.evaluate(writeBlocks, blocks);
    const unpacked = await unpack(bytes);
    const document = await unpacked.text('word/document.xml');
    for (const [label, , written] of cases) assert.ok(document.includes(written), label);
    assert.ok(document.includes('音频附件 · &lt;声音&gt;'));
    for (const name of xmlParts) execFileSync('xmllint', ['--noout', path.join(unpacked.dir, 'parts', name)]);
  });

  test('an empty document is one empty paragraph and the section', async () => {
    const { page } = await writerPage();
    const bytes = await page.evaluate(writeBlocks, []);
    const unpacked = await unpack(bytes);
    assert.match(await unpacked.text('word/document.xml'), /<w:body><w:p\/><w:sectPr>/);
    assert.equal(execFileSync('unzip', ['-Z1', unpacked.file], { encoding: 'utf8' }).trim(), xmlParts.join('\n'));
  });
});

// Runs in the page: the writer's failure as { name, message }, or null.
async function failureOf(blocks) {
  try {
    await VessaWriteDOCX(await window.withFiles(blocks), () => {});
    return null;
  } catch (error) {
    return { name: error.name, message: error.message };
  }
}

describe('limits', () => {
  const small = (name) => ({ name, type: 'image/png', width: 4, height: 3 });
  const sound = (name) => ({ name, type: 'audio/mpeg', bytes: 'SUQz' });
  const images = (count) => Array.from({ length: count }, (_, i) => ({ kind: 'image', caption: `图 ${i}`, name: 'p.png', file: small('p.png') }));
  const audio = (count, name) => Array.from({ length: count }, (_, i) => ({ kind: 'audio', caption: `音 ${i}`, name: name(i), file: sound(name(i)) }));
  const refused = [
    ['a 13th image, even of the same attachment', images(13), '每次最多导出 12 张本机图片。'],
    ['a 13th distinct audio attachment', audio(13, (i) => `a${i}.mp3`), '每次最多导出 12 条音频。'],
    ['an image above 24 000 000 pixels', [{ kind: 'image', caption: '大', name: 'big.png', file: { name: 'big.png', type: 'image/png', width: 6000, height: 4001 } }],
      '部分图片超过 2400 万像素，请缩小后导出。'],
  ];
  for (const [label, blocks, message] of refused) {
    test(`refused: ${label}`, async () => {
      const { page } = await writerPage();
      assert.deepEqual(await page.evaluate(failureOf, blocks), { name: 'Error', message });
    });
  }

  test('an image the engine cannot decode fails the export', async () => {
    const { page } = await writerPage();
    const failure = await page.evaluate(failureOf, [{ kind: 'image', caption: '坏', name: 'bad.png', file: sound('bad.png') }]);
    assert.ok(failure, 'the export went through');
  });

  const accepted = [
    ['twelve images, each stored', images(12), Array.from({ length: 12 }, (_, i) => `word/media/image${i + 1}.png`)],
    ['one audio attachment thirteen times, stored once', audio(13, () => 'same.mp3'), ['word/media/audio1.mp3']],
    ['twelve audio attachments and their types', audio(12, (i) => `a${i}.mp3`), Array.from({ length: 12 }, (_, i) => `word/media/audio${i + 1}.mp3`)],
  ];
  for (const [label, blocks, media] of accepted) {
    test(`within the limits: ${label}`, async () => {
      const { page } = await writerPage();
      const unpacked = await unpack(await page.evaluate(writeBlocks, blocks));
      const names = execFileSync('unzip', ['-Z1', unpacked.file], { encoding: 'utf8' }).trim().split('\n');
      assert.deepEqual(names, [...xmlParts, ...media]);
    });
  }
});

describe('cancellation and yielding', () => {
  // Runs in the page: the export with a checkpoint that cancels on call
  // `cancelAt` (never for 0); answers the calls made and how it ended.
  function exportCancelledAt([blocks, cancelAt]) {
    const cancellation = new DOMException('导出已取消', 'AbortError');
    let calls = 0;
    const checkpoint = () => {
      calls += 1;
      if (calls === cancelAt) throw cancellation;
    };
    return window.withFiles(blocks).then((given) => VessaWriteDOCX(given, checkpoint)).then(
      (blob) => ({ calls, outcome: blob.type }),
      (error) => ({ calls, outcome: error === cancellation ? 'cancelled' : String(error) }));
  }

  test('the checkpoint comes before each block, after each picture and before each entry, and a cancellation at any of them ends the export', async () => {
    const { page } = await writerPage();
    const blocks = [
      { kind: 'paragraph', runs: [{ text: '甲' }] },
      { kind: 'image', caption: '图', name: 'p.png', file: { name: 'p.png', type: 'image/png', width: 4, height: 3 } },
      { kind: 'table', rows: [['a'], ['b']] },
      { kind: 'audio', caption: '音', name: 'a.mp3', file: { name: 'a.mp3', type: 'audio/mpeg', bytes: 'SUQz' } },
    ];
    // 4 blocks, 1 picture, 7 entries.
    assert.deepEqual(await page.evaluate(exportCancelledAt, [blocks, 0]), { calls: 12, outcome: docxType });
    for (let cancelAt = 1; cancelAt <= 12; cancelAt += 1) {
      assert.deepEqual(await page.evaluate(exportCancelledAt, [blocks, cancelAt]), { calls: cancelAt, outcome: 'cancelled' }, `call ${cancelAt}`);
    }
  });

  test('the page gets a turn before block 160 of a long document', async () => {
    const { page } = await writerPage();
    const seen = await page.evaluate(async () => {
      const blocks = Array.from({ length: 400 }, (_, i) => ({ kind: 'paragraph', runs: [{ text: `段 ${i}` }] }));
      let turned = false;
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { turned = true; };
      channel.port2.postMessage(null);
      const turns = [];
      await VessaWriteDOCX(blocks, () => turns.push(turned));
      channel.port1.close();
      return turns.slice(0, 400).indexOf(true);
    });
    assert.equal(seen, 160);
  });
});

test('nothing went wrong on the page', async () => {
  const { problems } = await writerPage();
  assert.deepEqual(problems, []);
});
