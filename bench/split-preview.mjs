// The split view at a 64,000-character Markdown document, in Chromium against
// the real host's preview site (browser mode):
//   a. last keystroke of a burst → refreshed preview, and → painted;
//   b. keystroke → paint while the preview refreshes between keys;
//   c. keystroke → paint with keys 100 ms apart, so no refresh falls between
//      them: the editor's and the harness's own share.
// Run: node bench/split-preview.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// "Painted" is the first task after the next animation frame. In b keys come
// 230 to 290 ms apart, around the 240 ms pause after which the preview is
// rebuilt, so many keys arrive while a rebuild runs or right after one.
import { launchBrowser, openPage } from '../tests/ui/support/browser.mjs';
import { startHost } from '../tests/ui/support/host.mjs';
import { longMarkdown } from './long-markdown.mjs';

const length = 64000;
const bursts = 30;
const burstKeys = 5;
const burstGapMs = 60;
const keys = 200;
const straddleGaps = [230, 250, 270, 290];
const quietGapMs = 100;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const ms = (value) => `${value.toFixed(1)} ms`;
const typed = (index) => 'vessa markdown '[index % 15];

// Exactly `length` characters: the generated text, then one padding paragraph.
function document64k() {
  const text = longMarkdown('【甲】', 1, length - 10);
  return `${text}\n${'补'.repeat(length - text.length - 1)}`;
}

// Records, in the page, each key's time to paint and each preview rebuild's
// time since the last key.
function installProbes() {
  window.keyPaints = [];
  window.refreshes = [];
  let lastKey = 0;
  const painted = (start, done) => requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done(performance.now() - start);
    channel.port2.postMessage(null);
  });
  window.addEventListener('keydown', (event) => {
    lastKey = event.timeStamp;
    painted(event.timeStamp, (time) => window.keyPaints.push(time));
  }, true);
  new MutationObserver(() => {
    const start = lastKey;
    const shown = performance.now() - start;
    painted(start, (paint) => window.refreshes.push({ shown, paint }));
  }).observe(document.querySelector('.paper-scroll'), { childList: true, subtree: true });
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser.context, `${host.url}index.html`);
  await page.waitForSelector('#content .cm-content');
  const text = document64k();
  await page.setInputFiles('#file-input', { name: 'long.md', mimeType: 'text/plain', buffer: Buffer.from(text) });
  await page.waitForFunction(() => document.getElementById('filename').textContent === 'long');
  await page.click('#modes [data-mode="split"]');
  await page.waitForSelector('.paper-scroll .paper');
  // Typing goes into the middle of the text, so every burst changes what
  // the preview shows.
  await page.click('#content .source-pane .cm-content');
  await page.evaluate(() => {
    const editor = document.querySelector('#content .source-pane .cm-content').cmTile.root.view;
    const middle = editor.state.doc.lineAt(editor.state.doc.length / 2).to;
    editor.dispatch({ selection: { anchor: middle }, scrollIntoView: true });
  });
  await page.evaluate(installProbes);

  for (let burst = 0; burst < bursts; burst += 1) {
    for (let key = 0; key < burstKeys; key += 1) {
      await page.keyboard.press(typed(burst * burstKeys + key));
      await page.waitForTimeout(burstGapMs);
    }
    await page.waitForFunction((count) => window.refreshes.length >= count, burst + 1, { polling: 5 });
  }
  const refreshes = await page.evaluate(() => window.refreshes);

  await page.evaluate(() => { window.keyPaints = []; });
  for (let key = 0; key < keys; key += 1) {
    await page.keyboard.press(typed(key));
    await page.waitForTimeout(straddleGaps[key % straddleGaps.length]);
  }
  await page.waitForFunction((count) => window.keyPaints.length >= count, keys, { polling: 5 });
  const keyPaints = await page.evaluate(() => window.keyPaints);

  await page.evaluate(() => { window.keyPaints = []; });
  for (let key = 0; key < keys; key += 1) {
    await page.keyboard.press(typed(key));
    await page.waitForTimeout(quietGapMs);
  }
  await page.waitForFunction((count) => window.keyPaints.length >= count, keys, { polling: 5 });
  const quietPaints = await page.evaluate(() => window.keyPaints);
  const shownChars = await page.$eval('.paper-scroll .paper', (paper) => paper.textContent.length);

  const shown = refreshes.map((entry) => entry.shown);
  const paint = refreshes.map((entry) => entry.paint);
  const rows = [
    ['a. last key → preview rebuilt, p50', ms(percentile(shown, 50)), '240 ms pause included'],
    ['a. last key → preview rebuilt, p95', ms(percentile(shown, 95)), ''],
    ['a. last key → preview painted, p50', ms(percentile(paint, 50)), ''],
    ['a. last key → preview painted, p95', ms(percentile(paint, 95)), ''],
    ['b. key → paint while rebuilding, p50', ms(percentile(keyPaints, 50)), ''],
    ['b. key → paint while rebuilding, p95', ms(percentile(keyPaints, 95)), 'goal < 16.7 ms'],
    ['b. key → paint while rebuilding, max', ms(Math.max(...keyPaints)), ''],
    ['c. key → paint without rebuilds, p50', ms(percentile(quietPaints, 50)), ''],
    ['c. key → paint without rebuilds, p95', ms(percentile(quietPaints, 95)), ''],
  ];
  console.log(`document: ${text.length} UTF-16 units, ${text.split('\n').length} lines; preview text ${shownChars} characters`);
  console.log(`a: ${bursts} bursts of ${burstKeys} keys ${burstGapMs} ms apart; b: ${keys} keys ${straddleGaps.join('/')} ms apart; c: ${keys} keys ${quietGapMs} ms apart`);
  const width = Math.max(...rows.map(([name]) => name.length));
  for (const [name, value, note] of rows) console.log(`${name.padEnd(width)}  ${value.padStart(9)}  ${note}`);
} finally {
  await browser.close();
  await host.stop();
}
