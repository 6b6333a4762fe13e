// Writing a full 36-page PDF in Chromium against the real host's preview
// site (browser mode), from realistic Markdown: headings, Chinese and Latin
// paragraphs, lists, quotes, tables, code, highlight blocks, a 2400×1600
// photo drawn several times (at most 12) and an attached 1 MiB recording.
//   a. time from the snapshot to the finished PDF (parse and write), median
//      of 5 runs;
//   b. the page's renderer process: Pss before the first run and its peak
//      during the runs, sampled from /proc every 20 ms.
// Run: node bench/export-pdf.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// The document is cut to the most blocks that still fit in 36 pages, found
// by bisection with the writer itself before the timed runs.
import { readFileSync } from 'node:fs';
import { launchBrowser, openPage } from '../tests/ui/support/browser.mjs';
import { loadExportScripts } from '../tests/ui/support/export-scripts.mjs';
import { startHost } from '../tests/ui/support/host.mjs';
import { longMarkdown } from './long-markdown.mjs';
import { readProc, treeMemory } from './process_tree.mjs';
import { median } from './stats.mjs';

const runs = 5;
const sampleMs = 20;
const maxImages = 12;

const ms = (value) => `${value.toFixed(0)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

const extras = [
  '![港口](<./assets/港口.jpg>)',
  '| 时间 | 潮位 | 备注 |\n| --- | --- | --- |\n| 06:30 | 1.2 m | 雾贴在水面 |\n| 07:00 | 1.4 m | 第一班船掉头 |',
  '```js\nexport function tide(hour) {\n\treturn Math.sin((hour / 12) * Math.PI);\n}\n```',
  '::: highlight sky\n记录：第一班船 06:42 靠岸，风从西北来。\n:::',
  '[清晨录音](<./assets/录音 1.m4a>)',
];

// The first `count` blocks of the document, an extra after every sixth.
function documentOf(blocks, count) {
  const parts = [];
  let images = 0;
  blocks.slice(0, count).forEach((block, index) => {
    parts.push(block);
    if (index % 6 !== 5) return;
    const extra = extras[(index / 6 | 0) % extras.length];
    if (extra.startsWith('!')) {
      if (images === maxImages) return;
      images += 1;
    }
    parts.push(extra);
  });
  return parts.join('\n\n');
}

function installMedia(page) {
  return page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 2400;
    canvas.height = 1600;
    const context = canvas.getContext('2d');
    const sky = context.createLinearGradient(0, 0, 0, 1600);
    sky.addColorStop(0, '#9fb8c8');
    sky.addColorStop(1, '#2e5e76');
    context.fillStyle = sky;
    context.fillRect(0, 0, 2400, 1600);
    for (let index = 0; index < 4000; index += 1) {
      context.fillStyle = `hsl(${(index * 37) % 360} 30% ${30 + (index % 50)}%)`;
      context.fillRect((index * 7919) % 2400, (index * 104729) % 1600, 6 + (index % 40), 3 + (index % 17));
    }
    const photo = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.9));
    canvas.width = 0;
    const recording = new Uint8Array(1 << 20);
    for (let index = 0; index < recording.length; index += 65536) crypto.getRandomValues(recording.subarray(index, index + 65536));
    window.benchMedia = new Map([
      ['./assets/港口.jpg', { kind: 'image', name: '港口.jpg', file: new File([photo], '港口.jpg', { type: 'image/jpeg' }) }],
      ['./assets/录音 1.m4a', { kind: 'audio', name: '录音 1.m4a', file: new File([recording], '录音 1.m4a', { type: 'audio/mp4' }) }],
    ]);
  });
}

// One export in the page: its time, pages and size, or its failure.
function exportOnce(page, source) {
  return page.evaluate(async (source) => {
    const started = performance.now();
    try {
      const blocks = window.VessaExportContent.parse({ name: '长稿.md', source, type: 'Markdown', media: window.benchMedia });
      const pdf = await window.VessaWritePDF(blocks, () => {});
      const elapsed = performance.now() - started;
      const pages = Number(/\/Count (\d+)/.exec(await pdf.slice(0, 4096).text())[1]);
      return { elapsed, pages, bytes: pdf.size };
    } catch (error) {
      return { error: error.message };
    }
  }, source);
}

// The most blocks that still make at most 36 pages.
async function fittingCount(page, blocks) {
  let fits = 0;
  let fails = blocks.length;
  while (fails - fits > 1) {
    const middle = (fits + fails) >> 1;
    if ((await exportOnce(page, documentOf(blocks, middle))).error) fails = middle;
    else fits = middle;
  }
  return fits;
}

const renderers = () => treeMemory(process.pid)
  .filter(({ pid }) => readProc(`/proc/${pid}/cmdline`)?.includes('--type=renderer'));
const largestRenderer = () => Math.max(0, ...renderers().map((entry) => entry.pssKiB));

const host = await startHost();
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser.context, `${host.url}index.html`);
  await page.waitForFunction(() => window.VessaWriting);
  await loadExportScripts(page, ['content', 'pdf']);
  await installMedia(page);

  const blocks = longMarkdown('港', 7, 120000).split('\n\n');
  const count = await fittingCount(page, blocks);
  const source = documentOf(blocks, count);

  const before = largestRenderer();
  let peak = before;
  const sampler = setInterval(() => { peak = Math.max(peak, largestRenderer()); }, sampleMs);
  const results = [];
  for (let run = 0; run < runs; run += 1) results.push(await exportOnce(page, source));
  clearInterval(sampler);
  const failed = results.find((result) => result.error);
  if (failed) throw new Error(failed.error);

  const { pages, bytes } = results[0];
  const images = source.split('![').length - 1;
  console.log(`export-pdf: ${(source.length / 1024).toFixed(1)} KiB of Markdown (${count} text blocks, ${images} images)`
    + ` → ${pages} pages, ${mib(bytes / 1024)}`);
  console.log(`  write time, median of ${runs}: ${ms(median(results.map((result) => result.elapsed)))}`
    + ` (runs: ${results.map((result) => ms(result.elapsed)).join(', ')})`);
  console.log(`  renderer Pss: ${mib(before)} before, peak ${mib(peak)} during the runs (+${mib(peak - before)})`);
} finally {
  await browser.close();
  await host.stop();
}
