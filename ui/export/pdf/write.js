// The layout: export blocks drawn onto A4 pages, top to bottom.
import { assemblePDF } from './assemble.js';
import { maxAudio, maxImages, tooManyAudio, tooManyImages } from '../limits.js';
import { Sheet } from './sheet.js';
import {
  canvasHeight, canvasWidth, contentWidth, fonts, imageBox, margin, pageHeight, pageWidth, ruleColour,
  ruleThickness, textStyle, tones,
} from './styles.js';
import { wrap } from './wrap.js';

const controls = /[\u0000-\u0008\u000b\u000c\u000e-\u001f]/g;
const plain = (runs) => runs.map((run) => run.text).join('');

function textLines(block) {
  switch (block.kind) {
    case 'table': return block.rows.map((row) => row.join('  |  '));
    case 'code': case 'highlight': return block.lines;
    case 'audio': return [`音频附件 · ${block.caption}`];
    case 'list': return [`${block.label}  ${plain(block.runs)}`];
    default: return [plain(block.runs)];
  }
}

// System fonts are drawn at once; fonts the engine loads on demand are not
// drawn until loaded, so every font is loaded before the first page.
function loadFonts() {
  return Promise.all(fonts.map((font) => document.fonts.load(font, '中文 Aa 1')));
}

async function drawText(sheet, block) {
  const style = textStyle(block);
  const { context } = sheet;
  const heading = block.kind === 'heading';
  // A heading keeps room for its first following line.
  await sheet.needSpace(style.lineHeight + (heading ? 43 : 2));
  if (heading && sheet.y > margin) sheet.y += 7;
  context.font = style.font;
  for (const text of textLines(block)) {
    for (const line of wrap(context, text.replace(/\t/g, '    ').replace(controls, ''), contentWidth - style.indent)) {
      await sheet.needSpace(style.lineHeight);
      if (block.kind === 'highlight') {
        context.fillStyle = tones[block.tone];
        context.fillRect(margin - 7, sheet.y - 3, contentWidth + 14, style.lineHeight);
      }
      context.fillStyle = style.colour;
      context.fillText(line, margin + style.indent, sheet.y);
      sheet.y += style.lineHeight;
    }
  }
  sheet.y += style.after;
}

async function drawImage(sheet, file) {
  const { decodeImage, imageSize } = window.VessaExportContent;
  const bitmap = await decodeImage(file);
  try {
    const [width, height] = imageSize(bitmap.width, bitmap.height, imageBox.width, imageBox.height);
    await sheet.needSpace(height + 21);
    sheet.context.drawImage(bitmap, margin, sheet.y, width, height);
    sheet.y += height + 17;
  } finally {
    bitmap.close();
  }
}

async function drawRule(sheet) {
  await sheet.needSpace(20);
  sheet.context.fillStyle = ruleColour;
  sheet.context.fillRect(margin, sheet.y + 7, contentWidth, ruleThickness);
  sheet.y += 21;
}

export async function writePDF(blocks, checkpoint) {
  await loadFonts();
  const sheet = new Sheet(checkpoint);
  try {
    let images = 0;
    const audio = new Map();
    for (const block of blocks) {
      await checkpoint();
      if (block.kind === 'image') {
        images += 1;
        if (images > maxImages) throw new Error(tooManyImages);
        await drawImage(sheet, block.file);
      } else if (block.kind === 'rule') {
        await drawRule(sheet);
      } else {
        if (block.kind === 'audio') {
          audio.set(block.name, block.file);
          if (audio.size > maxAudio) throw new Error(tooManyAudio);
        }
        await drawText(sheet, block);
      }
    }
    await sheet.finishPage();
    return assemblePDF(sheet.pages, canvasWidth, canvasHeight, pageWidth, pageHeight, audio);
  } finally {
    sheet.release();
  }
}
