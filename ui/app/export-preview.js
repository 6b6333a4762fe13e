// The popover's page preview: the title and the first paragraphs of the
// document's opening, as plain text.
import { el } from './dom.js';

const excerptLength = 3000;
const titleLength = 103;
const paragraphLength = 110;
const paragraphCount = 3;

const headingLine = /^#\s/;
const dashesOnly = /^-{2,}$/;
const leadingMark = /^(?:[#>]+|[-+*])\s+/;

// {title, paragraphs} for a snapshot.
export function previewText(snapshot) {
  const lines = snapshot.source.slice(0, excerptLength).split(/\r?\n/);
  const titleIndex = snapshot.type === 'Markdown' ? lines.findIndex((line) => headingLine.test(line)) : -1;
  const title = titleIndex < 0 ? snapshot.name : lines[titleIndex].slice(2, 2 + titleLength);
  const paragraphs = lines
    .filter((line, index) => index !== titleIndex && line.trim() !== '' && !dashesOnly.test(line))
    .slice(0, paragraphCount)
    .map((line) => line.replace(leadingMark, '').slice(0, paragraphLength));
  return { title, paragraphs };
}

export function buildPreview(snapshot) {
  const { title, paragraphs } = previewText(snapshot);
  const page = el('div', 'export-page');
  page.append(el('small', '', '页首预览'), el('strong', '', title), ...paragraphs.map((text) => el('p', '', text)));
  const stage = el('div', 'export-stage');
  stage.append(page);
  return stage;
}
