// Page geometry and text styles of an exported page, in PDF points.
export const pageWidth = 595.28;
export const pageHeight = 841.89;
export const margin = 56;
export const contentWidth = pageWidth - 2 * margin;
export const bottom = pageHeight - margin;
export const pixelsPerPoint = 2;
export const canvasWidth = Math.round(pageWidth * pixelsPerPoint);
export const canvasHeight = Math.round(pageHeight * pixelsPerPoint);

const serif = '"Songti SC", "Noto Serif CJK SC", serif';
const monospace = 'SFMono-Regular, "Noto Sans Mono", monospace';
const sansSerif = '-apple-system, "PingFang SC", "Noto Sans CJK SC", sans-serif';

const ink = '#191e2c';

function style(size, family, { bold = false, colour = ink, indent = 0, after = 7 } = {}) {
  return {
    font: `${bold ? 'bold ' : ''}${size}px ${family}`,
    lineHeight: Math.ceil(size * 1.55),
    colour,
    indent,
    after,
  };
}

const headings = [28, 18, 14, 14, 14, 14].map((size) => style(size, serif, { bold: true, after: 8 }));
const code = style(10, monospace, { after: 9 });
const body = style(12, sansSerif);
const quote = style(12, sansSerif, { colour: '#334373', indent: 13 });

export function textStyle(block) {
  switch (block.kind) {
    case 'heading': return headings[block.level - 1];
    case 'code': case 'table': return code;
    case 'list': return style(12, sansSerif, { indent: 11 + 14 * block.depth, after: 1 });
    case 'quote': return quote;
    default: return body;
  }
}

export const pageNumber = { font: '9px -apple-system, sans-serif', colour: '#5a5d67', y: pageHeight - 37 };

// Every font a page may use, to be loaded before the first page is drawn.
export const fonts = [...new Set(headings.map((entry) => entry.font)), code.font, body.font, pageNumber.font];
export const ruleColour = '#b9bfca';
export const ruleThickness = 0.6;
export const tones = { amber: '#fff1bd', mint: '#def6e7', sky: '#dceffc', rose: '#fae3ea' };
export const imageBox = { width: contentWidth, height: 360 };
export const jpegQuality = 0.94;
