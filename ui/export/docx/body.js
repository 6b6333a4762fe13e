// WordprocessingML for the text blocks: runs, paragraphs, rules and tables.
import { xml } from './xml.js';

const codeFont = '<w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/>';

export function run({ text, bold, italic, code }) {
  const flags = (bold ? '<w:b/>' : '') + (italic ? '<w:i/>' : '') + (code ? codeFont : '');
  const pieces = text.split('\t').map((piece) => `<w:t xml:space="preserve">${xml(piece)}</w:t>`);
  return `<w:r>${flags ? `<w:rPr>${flags}</w:rPr>` : ''}${pieces.join('<w:tab/>')}</w:r>`;
}

// Word treats the shading pattern `w:val` as required and may drop a shading
// without it; "clear" shows the fill alone.
export function paragraph(runs, style, indent, color) {
  const properties = (style ? `<w:pStyle w:val="${style}"/>` : '')
    + (color ? `<w:shd w:val="clear" w:fill="${color}"/>` : '')
    + (indent ? `<w:ind w:left="${indent}"/>` : '');
  return `<w:p>${properties ? `<w:pPr>${properties}</w:pPr>` : ''}${runs.map(run).join('')}</w:p>`;
}

const line = (text, style, color) => paragraph([{ text }], style, undefined, color);

export const rule = '<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="4" w:space="3" w:color="D6D9E1"/></w:pBdr></w:pPr></w:p>';

// The A4 page less its side margins, in twentieths of a point.
const textWidth = 11906 - 1340 - 1340;
const border = (side) => `<w:${side} w:val="single" w:sz="4" w:space="0" w:color="D6D9E1"/>`;
// Without borders a table shows as loose text in Word and LibreOffice alike;
// the hairlines take the rule's colour.
const tableBorders = `<w:tblBorders>${['top', 'left', 'bottom', 'right', 'insideH', 'insideV'].map(border).join('')}</w:tblBorders>`;

// The grid is required by the schema; the columns share the text width.
export function table(rows) {
  const columns = Math.max(1, ...rows.map((cells) => cells.length));
  const width = Math.floor(textWidth / columns);
  const grid = `<w:tblGrid>${`<w:gridCol w:w="${width}"/>`.repeat(columns)}</w:tblGrid>`;
  const body = rows.map((cells, index) => `<w:tr>${cells.map((text) => `<w:tc>${paragraph([{ text, bold: index === 0 }])}</w:tc>`).join('')}</w:tr>`);
  return `<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/>${tableBorders}</w:tblPr>${grid}${body.join('')}</w:tbl>`;
}

const highlightFills = { amber: 'FFF1BD', mint: 'DEF6E7', sky: 'DCEFFC', rose: 'FAE3EA' };

// Every block but images and audio, which carry media.
export function textBlock(block) {
  switch (block.kind) {
    case 'heading': return paragraph(block.runs, `Heading${block.level}`);
    case 'quote': return paragraph(block.runs, 'Quote');
    case 'list': return paragraph([{ text: `${block.label}  ` }, ...block.runs], undefined, 240 + 240 * block.depth);
    case 'code': return block.lines.map((text) => line(text, 'Code')).join('');
    case 'rule': return rule;
    case 'table': return table(block.rows);
    case 'highlight': return block.lines.map((text) => line(text, undefined, highlightFills[block.tone])).join('');
    default: return paragraph(block.runs ?? []);
  }
}
