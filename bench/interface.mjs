// How the interface feels with a 380 KiB Markdown document, in Chromium
// against the real host's preview site (browser mode):
//   a. keystroke to paint in the writing editor, p50 and p95 of 200 keys;
//   b. page CPU time per keystroke (DevTools TaskDuration and ScriptDuration);
//   c. choosing the large example in the command palette until the line
//      window holds text and is painted, median of 5 page loads;
//   d. switching between two 380 KiB tabs until the other text is painted,
//      median of 10 switches.
// Run: node bench/interface.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// "Painted" is the first task after the next animation frame: the frame's
// rendering steps run between the two. Keys are typed 100 ms apart, about a
// fast typist, so the shell's debounced refreshes fall between bursts as in
// real use; the CPU figure includes the work they leave after the last key.
import { launchBrowser, openPage } from '../tests/ui/support/browser.mjs';
import { startHost } from '../tests/ui/support/host.mjs';
import { longMarkdown } from './long-markdown.mjs';

const targetLength = 380 * 1024;
const keys = 200;
const typingGapMs = 100;
const largeRuns = 5;
const switches = 10;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const median = (values) => percentile(values, 50);
const ms = (value) => `${value.toFixed(1)} ms`;

// Replaces the active writing editor's text and leaves the cursor in the
// middle: the second half goes in first, then the first half at the start.
// The text is pasted through the real clipboard: typing it in with
// keyboard.insertText goes through the browser's own contenteditable editing,
// which needs about 10 s for 50 KiB and stalls on 380 KiB.
async function fillWritingEditor(page, text) {
  const middle = Math.floor(text.length / 2);
  const paste = async (part) => {
    await page.evaluate((part) => navigator.clipboard.writeText(part), part);
    await page.keyboard.press('Control+V');
  };
  await page.click('#content .cm-content');
  await page.keyboard.press('Control+A');
  await paste(text.slice(middle));
  await page.keyboard.press('Control+Home');
  await paste(text.slice(0, middle));
  await page.waitForTimeout(1500);
}

// Printable keys that start no shell command (no slash), spaces among them.
const typed = (index) => 'vessa markdown '[index % 15];

async function typeKeys(page) {
  for (let i = 0; i < keys; i += 1) {
    await page.keyboard.press(typed(i));
    await page.waitForTimeout(typingGapMs);
  }
}

// a: each key's time from its keydown to the first task after the next frame.
async function keystrokeLatency(page) {
  await page.evaluate(() => {
    window.keyLatencies = [];
    window.addEventListener('keydown', (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.keyLatencies.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    }, true);
  });
  for (let i = 0; i < keys; i += 1) {
    await page.keyboard.press(typed(i));
    await page.waitForFunction((count) => window.keyLatencies.length >= count, i + 1, { polling: 5 });
    await page.waitForTimeout(typingGapMs);
  }
  return page.evaluate(() => window.keyLatencies);
}

// b: the page's main-thread time per key, with its script, style and layout
// shares, and what the page spends idle over as long a time, per key.
async function cpuPerKey(page) {
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await devtools.send('Performance.getMetrics')).metrics.map(({ name, value }) => [name, value]));
  const perKey = (before, after, name) => ((after[name] - before[name]) * 1000) / keys;
  const idleStart = await metrics();
  const idleFrom = Date.now();
  await page.waitForTimeout(5000);
  const idleRate = (perKey(idleStart, await metrics(), 'TaskDuration') * keys) / (Date.now() - idleFrom);
  const before = await metrics();
  const typingFrom = Date.now();
  await typeKeys(page);
  // The debounced refresh and the recovery checkpoint the keys caused.
  await page.waitForTimeout(1500);
  const after = await metrics();
  const elapsed = Date.now() - typingFrom;
  await devtools.detach();
  return {
    task: perKey(before, after, 'TaskDuration'),
    script: perKey(before, after, 'ScriptDuration'),
    style: perKey(before, after, 'RecalcStyleDuration'),
    layout: perKey(before, after, 'LayoutDuration'),
    idle: (idleRate * elapsed) / keys,
  };
}

// The same keys into a plain text field alone on the page: what the browser's
// input path and the key injection cost without any of the page's own work.
async function bareFieldCost(page) {
  await page.evaluate(() => {
    const field = document.createElement('textarea');
    document.body.replaceChildren(field);
    field.focus();
  });
  const cost = await cpuPerKey(page);
  await page.reload({ waitUntil: 'load' });
  return cost;
}

// c: click on the palette entry → line window text, and → painted.
async function largeExample(page) {
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#content .cm-content');
  // The title bar's palette button gives way to the sidebar's while the sidebar shows.
  await page.locator('#command-button:visible, #quick-open:visible').first().click();
  const choice = page.locator('.dialog-choice', { hasText: '打开大文件示例' });
  await choice.waitFor();
  const shown = page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('click', (event) => {
      if (!event.target.closest('.dialog-choice')?.textContent.includes('打开大文件示例')) return;
      const start = event.timeStamp;
      let text;
      const check = () => {
        if (text !== undefined) return;
        if (!document.querySelector('textarea#source')?.value) {
          setTimeout(check, 1);
          return;
        }
        text = performance.now() - start;
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve({ text, paint: performance.now() - start });
          channel.port2.postMessage(null);
        });
      };
      new MutationObserver(check).observe(document.body, { childList: true, subtree: true });
      check();
    }, true);
  }));
  await choice.click();
  return shown;
}

// d: click on the other tab's name → its text in the writing editor, painted.
async function switchTab(page, name, mark, otherMark) {
  const shown = page.evaluate(([mark, otherMark]) => new Promise((resolve) => {
    document.addEventListener('click', (event) => {
      if (!event.target.closest('.tab-name')) return;
      const start = event.timeStamp;
      let done = false;
      const check = () => {
        const text = document.querySelector('#content .cm-content')?.textContent ?? '';
        if (done || !text.includes(mark) || text.includes(otherMark)) return;
        done = true;
        observer.disconnect();
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now() - start);
          channel.port2.postMessage(null);
        });
      };
      const observer = new MutationObserver(check);
      observer.observe(document.getElementById('content'), { childList: true, subtree: true, characterData: true });
      check();
    }, { capture: true, once: true });
  }), [mark, otherMark]);
  await page.locator('.tab-name', { hasText: name }).click();
  return shown;
}

const host = await startHost();
const browser = await launchBrowser();
const started = Date.now();
const progress = (what) => console.error(`[${((Date.now() - started) / 1000).toFixed(0)} s] ${what}`);
try {
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(host.url).origin });
  // Every load starts from the samples, not from the last run's workspace.
  const { page } = await openPage(browser.context, `${host.url}index.html`, {
    init: "localStorage.clear(); indexedDB.deleteDatabase('vessa-markdown-workspace');",
  });
  await page.waitForSelector('#content .cm-content');
  progress('b. typing into the sample as shipped');
  await page.click('#content .cm-content');
  await page.keyboard.press('Control+End');
  const baseline = await cpuPerKey(page);
  progress('b. typing into a bare text field, for the harness share');
  const bare = await bareFieldCost(page);
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#content .cm-content');
  const first = longMarkdown('【甲】', 1, targetLength);
  const second = longMarkdown('【乙】', 2, targetLength);

  await fillWritingEditor(page, first);
  progress('b. typing');
  const cpu = await cpuPerKey(page);
  await page.waitForTimeout(1000);
  progress('a. typing');
  const latencies = await keystrokeLatency(page);
  progress('c. large example');

  const large = [];
  for (let run = 0; run < largeRuns; run += 1) large.push(await largeExample(page));

  progress('d. tab switches');
  await page.reload({ waitUntil: 'load' });
  await page.waitForSelector('#content .cm-content');
  await fillWritingEditor(page, first);
  await page.locator('#files > *', { hasText: '试验笔记' }).first().click();
  await page.waitForSelector('.tab-name >> text=试验笔记');
  await fillWritingEditor(page, second);
  const switchTimes = [];
  for (let i = 0; i < switches; i += 1) {
    const [name, mark, otherMark] = i % 2 === 0 ? ['雾散之前', '【甲】', '【乙】'] : ['试验笔记', '【乙】', '【甲】'];
    switchTimes.push(await switchTab(page, name, mark, otherMark));
    await page.waitForTimeout(500);
  }

  const rows = [
    ['a. key → paint, p50', ms(percentile(latencies, 50)), ''],
    ['a. key → paint, p95', ms(percentile(latencies, 95)), 'p95 < 16.7 ms'],
    ['b. page task time per key', ms(cpu.task), '≤ 5 ms'],
    ['b. of which script', ms(cpu.script), ''],
    ['b. of which style', ms(cpu.style), ''],
    ['b. of which layout', ms(cpu.layout), ''],
    ['b. idle page over as long, per key', ms(cpu.idle), ''],
    ['b. page task time per key, sample as shipped', ms(baseline.task), ''],
    ['b. bare text field, task time per key', ms(bare.task), ''],
    ['b. page task time per key over the bare field', ms(cpu.task - bare.task), ''],
    ['c. large example → text, median', ms(median(large.map((run) => run.text))), ''],
    ['c. large example → painted, median', ms(median(large.map((run) => run.paint))), ''],
    ['d. tab switch → painted, median', ms(median(switchTimes)), ''],
  ];
  console.log(`documents: ${first.length} and ${second.length} UTF-16 units (${Buffer.byteLength(first)} and ${Buffer.byteLength(second)} bytes); ${keys} keys ${typingGapMs} ms apart`);
  const width = Math.max(...rows.map(([name]) => name.length));
  for (const [name, value, goal] of rows) console.log(`${name.padEnd(width)}  ${value.padStart(9)}  ${goal}`);
  console.log(`a. all: min ${ms(Math.min(...latencies))}, max ${ms(Math.max(...latencies))}`);
  console.log(`c. runs (text/painted): ${large.map((run) => `${run.text.toFixed(0)}/${run.paint.toFixed(0)}`).join(', ')} ms`);
  console.log(`d. switches: ${switchTimes.map((time) => time.toFixed(0)).join(', ')} ms`);
} finally {
  await browser.close();
  await host.stop();
}
