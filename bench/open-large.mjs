// Opening an 8 MiB file in the real app under Xvfb, the way a user does:
// Ctrl+O, the path typed into the GTK open panel, then Return.
//   a. Return pressed → the line window shows the file's text, painted, and
//      the page's event loop is free again; median of several opens;
//   b. the whole process tree's Pss with the file open, against the same app
//      before the first open.
// Run: node bench/open-large.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// Clocks: both ends use the system clock. The test process reads it just
// before it sends Return (the xwin helper starts then, so a few ms of process
// start are included); the page reads it as performance.timeOrigin +
// performance.now(). "Shown" is the first time #source holds text for the
// file's tab; "idle" is a task queued after the next animation frame, so the
// frame is painted and the work the open queued before it has run. The
// recovery checkpoint that follows 420 ms later is not part of the open.
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { appWindow, launchApp } from '../tests/desktop/lib/app.mjs';
import { startDisplay } from '../tests/desktop/lib/display.mjs';
import { finishPanel, keysFor, waitForPanel } from '../tests/desktop/lib/panels.mjs';
import { xwin } from '../tests/desktop/lib/xwin.mjs';
import { treeMemory } from './process_tree.mjs';
import { median } from './stats.mjs';

const fileBytes = 8 * 1024 * 1024;
const runs = 5;
const settleMs = 1500; // let the page finish its startup work, or the checkpoint after an open
const goalMs = 1000;
const goalMiB = 300;

const ms = (value) => `${value.toFixed(0)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

// Markdown of exactly `bytes` UTF-8 bytes: headings, Chinese and Latin
// paragraphs, list items; padded with ASCII at the end.
function largeMarkdown(bytes) {
  const lines = [];
  let total = 0;
  for (let n = 1; ; n++) {
    const line = n % 40 === 1
      ? `## 第 ${n} 节\n`
      : n % 7 === 0
        ? `- 记录第 ${n} 行：渡轮掉头的位置与潮位。\n`
        : `第 ${n} 行 · The ferry turns slowly before the breakwater; 雾贴在水面，渡轮靠岸的声音先传过来。\n`;
    const size = Buffer.byteLength(line);
    if (total + size > bytes) break;
    lines.push(line);
    total += size;
  }
  lines.push('x'.repeat(bytes - total));
  return lines.join('');
}

const treePss = (pid) => treeMemory(pid).reduce((sum, entry) => sum + entry.pssKiB, 0);
const treeParts = (pid) => {
  const byName = new Map();
  for (const entry of treeMemory(pid)) byName.set(entry.name, (byName.get(entry.name) ?? 0) + entry.pssKiB);
  return [...byName].map(([name, kib]) => `${name} ${mib(kib)}`).join(', ');
};

// Arms the page: resolves window.__opened with the wall-clock times at which
// the host's answer arrived, the line window showed the text, and the page was idle.
const armScript = `const name = arguments[0];
  const now = () => performance.timeOrigin + performance.now();
  const times = {};
  window.__hostFetch ??= window.fetch;
  window.fetch = function (resource, init) {
    const answer = window.__hostFetch.call(this, resource, init);
    if (String(resource) === 'ipc://localhost/open_documents') answer.then(() => { times.answered = now(); });
    return answer;
  };
  window.__opened = new Promise((resolve) => {
    const shown = () => document.getElementById('filename').title === name
      && document.getElementById('source')?.value.length > 0;
    const observer = new MutationObserver(() => {
      if (!shown()) return;
      observer.disconnect();
      times.shown = now();
      requestAnimationFrame(() => setTimeout(() => {
        times.idle = now();
        resolve(times);
      }));
    });
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  });`;

async function openOnce({ session, x, app, window }, path, name) {
  await session.execute(armScript, [name]);
  const known = (await x.windows(app.pid)).map((shown) => shown.id);
  await x.key(window.id, 'ctrl+o');
  const panel = await waitForPanel(x, app.pid, known);
  // finishPanel waits for the chooser's completion before Return; the clock
  // starts when Return is about to be sent.
  await x.key(panel.id, 'ctrl+l', ...keysFor(path));
  await sleep(400);
  const pressed = Date.now();
  await finishPanel(x, app.pid, panel.id, [], 'Return');
  await session.setScriptTimeout(30000);
  const times = await session.executeAsync('const done = arguments[0]; window.__opened.then(done);');
  return { answered: times.answered - pressed, shown: times.shown - pressed, idle: times.idle - pressed };
}

// The file's tab is clean, so it closes without asking and releases the host's
// session: the next open reads the file again.
async function closeTab(session, name) {
  await session.execute(
    `window.fetch = window.__hostFetch;
     document.querySelector('#tabs .tab-close[aria-label="关闭 ' + arguments[0] + '"]').click();`,
    [name],
  );
}

const dir = mkdtempSync(join(tmpdir(), 'vessa-open-large-'));
const display = await startDisplay();
let app;
try {
  const name = 'large.md';
  const path = join(dir, name);
  writeFileSync(path, largeMarkdown(fileBytes));
  const x = xwin(display.name);
  app = await launchApp(display.name);
  const window = await appWindow(x, app.pid);
  const context = { session: app.session, x, app, window };
  await sleep(settleMs);
  const before = treePss(app.pid);

  const results = [];
  const openPss = [];
  let openParts;
  for (let run = 0; run < runs; run++) {
    results.push(await openOnce(context, path, name));
    await sleep(settleMs);
    openPss.push(treePss(app.pid));
    openParts = treeParts(app.pid);
    await closeTab(app.session, name);
    await sleep(300);
  }

  const column = (key) => results.map((result) => result[key]);
  console.log(`file: ${statSync(path).size} bytes of Markdown; ${runs} opens, each after closing the tab`);
  console.log(
    `open, Return in the panel → line window shown, painted and idle: median ${ms(median(column('idle')))} ` +
      `(goal ≤ ${goalMs} ms; runs ${column('idle').map(ms).join(', ')})`,
  );
  console.log(
    `  of which Return → host answer arrives: median ${ms(median(column('answered')))}; ` +
      `→ text in the line window: median ${ms(median(column('shown')))}`,
  );
  console.log(
    `memory, whole process tree: Pss with the file open ${mib(openPss[0])} after the first open, ` +
      `${mib(Math.max(...openPss))} at most, ${mib(openPss.at(-1))} after the last (goal ≤ ${goalMiB} MiB); ` +
      `${mib(before)} before the first open (last: ${openParts})`,
  );
} finally {
  await app?.stop();
  display.stop();
  rmSync(dir, { recursive: true, force: true });
}
