// How long a 250 KiB Markdown document takes to become a DOCX file in
// Chromium against the real host's preview site (browser mode): the content
// model's parse and the writer, as the export runner calls them, median of 7
// runs after 2 warm-up runs. The text mixes headings, paragraphs of Chinese
// and Latin text, lists, quotes, tables and code blocks.
// Run: node bench/export-docx.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
import { launchBrowser, openPage } from '../tests/ui/support/browser.mjs';
import { loadExportScripts } from '../tests/ui/support/export-scripts.mjs';
import { startHost } from '../tests/ui/support/host.mjs';
import { longMarkdown } from './long-markdown.mjs';
import { median } from './stats.mjs';

const targetLength = 250 * 1024;
const warmUps = 2;
const runs = 7;

function table(section) {
  const rows = Array.from({ length: 6 }, (_, row) => `| 第 ${section}.${row} 行 | ${row * 17 % 23} 米 | 潮位 **${row}** | \`tide-${row}\` |`);
  return ['| 位置 | 距离 | 说明 | 代号 |', '| --- | ---: | --- | --- |', ...rows].join('\n');
}

function code(section) {
  const lines = Array.from({ length: 12 }, (_, line) => `\tconst reading${line} = samples[${section + line}] ?? 0; // 第 ${line} 次`);
  return ['```js', `function harbour${section}(samples) {`, ...lines, '}', '```'].join('\n');
}

// Prose from the typing benches, a table and a code block per section, cut
// at a line end to `bytes` of UTF-8 (the size of the file on disk).
function mixedMarkdown(bytes) {
  const sections = [];
  let size = 0;
  for (let section = 0; size < bytes; section += 1) {
    const text = `${longMarkdown(`S${section}`, section + 1, 5000)}\n\n${table(section)}\n\n${code(section)}\n`;
    sections.push(text);
    size += Buffer.byteLength(text) + 1;
  }
  const cut = Buffer.from(sections.join('\n')).subarray(0, bytes).toString('utf8');
  return cut.slice(0, cut.lastIndexOf('\n') + 1);
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const { page, problems } = await openPage(browser.context, `${host.url}index.html`);
  await loadExportScripts(page, ['content', 'docx']);
  const source = mixedMarkdown(targetLength);
  const bytes = Buffer.byteLength(source);
  const exportOnce = () => page.evaluate(async (text) => {
    const start = performance.now();
    const blocks = VessaExportContent.parse({ name: 'bench.md', source: text, type: 'Markdown', media: new Map() });
    const parsed = performance.now();
    const blob = await VessaWriteDOCX(blocks, () => {});
    const end = performance.now();
    return { total: end - start, parse: parsed - start, write: end - parsed, blocks: blocks.length, size: blob.size };
  }, source);
  for (let i = 0; i < warmUps; i += 1) await exportOnce();
  const results = [];
  for (let i = 0; i < runs; i += 1) results.push(await exportOnce());
  if (problems.length) throw new Error(problems.join('\n'));
  const ms = (value) => `${value.toFixed(1)} ms`;
  const { blocks, size } = results[0];
  console.log(`DOCX export of ${(bytes / 1024).toFixed(0)} KiB Markdown (${source.length} UTF-16 units, ${blocks} blocks → ${(size / 1024).toFixed(0)} KiB package), median of ${runs}:`);
  console.log(`  parse + write ${ms(median(results.map((r) => r.total)))} (parse ${ms(median(results.map((r) => r.parse)))}, write ${ms(median(results.map((r) => r.write)))})`);
} finally {
  await browser.close();
  await host.stop();
}
