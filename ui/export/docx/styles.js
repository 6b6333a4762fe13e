// The style sheet: paragraph styles only, all based on Normal.
import { declaration } from './xml.js';
import { ns } from './namespaces.js';

export function style(id, name, p, r) {
  const isNormal = id === 'Normal';
  return `<w:style w:type="paragraph" w:styleId="${id}"${isNormal ? ' w:default="1"' : ''}>`
    + `<w:name w:val="${name}"/>${isNormal ? '' : '<w:basedOn w:val="Normal"/>'}`
    + `${p ? `<w:pPr>${p}</w:pPr>` : ''}${r ? `<w:rPr>${r}</w:rPr>` : ''}</w:style>`;
}

const size = (halfPoints) => `<w:sz w:val="${halfPoints}"/><w:szCs w:val="${halfPoints}"/>`;
const headingSizes = [48, 32, 26, 26, 26, 26];

function heading(level) {
  return style(`Heading${level}`, `heading ${level}`,
    `<w:keepNext/><w:keepLines/><w:spacing w:before="180" w:after="140"/><w:outlineLvl w:val="${level - 1}"/>`,
    `<w:b/>${size(headingSizes[level - 1])}`);
}

export function styles() {
  return `${declaration}<w:styles xmlns:w="${ns.w}">`
    + style('Normal', 'Normal', '<w:spacing w:after="130" w:line="310" w:lineRule="auto"/>',
      `<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="Songti SC" w:hint="eastAsia"/>${size(23)}<w:lang w:val="zh-CN" w:eastAsia="zh-CN"/>`)
    + [1, 2, 3, 4, 5, 6].map(heading).join('')
    + style('Quote', 'Quote', '<w:ind w:left="280"/>', '<w:i/><w:color w:val="39466D"/>')
    + style('Code', 'Code', '<w:spacing w:after="0" w:line="260" w:lineRule="auto"/>',
      `<w:rFonts w:ascii="Courier New" w:hAnsi="Courier New"/>${size(19)}`)
    + '</w:styles>';
}
