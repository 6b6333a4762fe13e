// Startup, memory and command-bridge figures of the real app under Xvfb.
// Run: node bench/desktop.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// Clocks: the launcher records the wall-clock time just before it starts the
// binary; the page's navigation timings are relative to performance.timeOrigin,
// itself a wall-clock time, so both sit on the system clock. "Page parsed" is
// domInteractive: the parser is done and the deferred scripts start running,
// the first of them at once. "All scripts ran" is the start of
// DOMContentLoaded, which waits for the last deferred script. The window time
// is when the X server reports the app's top-level window as mapped.
// Each start is a new process with an empty data directory, launched by
// WebKitWebDriver with --automation (the page loads without waiting for the
// driver); the system's file cache stays warm after the first run.
import { setTimeout as sleep } from 'node:timers/promises';
import { launchApp } from '../tests/desktop/lib/app.mjs';
import { startDisplay } from '../tests/desktop/lib/display.mjs';
import { xwin } from '../tests/desktop/lib/xwin.mjs';
import { treeMemory } from './process_tree.mjs';
import { median } from './stats.mjs';

const startRuns = 5;
const roundTrips = 1000;
const roundTripBatch = 20;
const largeCalls = 10;
const largeBytes = 8 * 1024 * 1024;
const settleMs = 1500; // let the page finish its startup work before memory is read

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];
const ms = (value) => `${value.toFixed(value < 10 ? 2 : 1)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const excerpt = (answer) => JSON.stringify(answer).slice(0, 80);

async function pageTimes(session) {
  return session.execute(`const nav = performance.getEntriesByType('navigation')[0];
    const paint = performance.getEntriesByType('paint').find((entry) => entry.name === 'first-contentful-paint');
    return {
      origin: performance.timeOrigin,
      parsed: nav.domInteractive,
      scriptsRan: nav.domContentLoadedEventStart,
      firstPaint: paint ? paint.startTime : null,
    };`);
}

async function coldStart(display, x) {
  const watcher = await x.watchFirstMap(30000);
  const app = await launchApp(display);
  try {
    const page = await pageTimes(app.session);
    const since = (relative) => (relative === null ? null : page.origin + relative - app.startedAt);
    const mapped = await watcher.mapped;
    await sleep(settleMs);
    return {
      figures: {
        parsed: since(page.parsed),
        scriptsRan: since(page.scriptsRan),
        firstPaint: since(page.firstPaint),
        mapped: mapped === null ? null : mapped - app.startedAt,
      },
      memory: treeMemory(app.pid),
    };
  } finally {
    await app.stop();
  }
}

async function bridgeFigures(display) {
  const app = await launchApp(display);
  try {
    await app.session.setScriptTimeout(300000);
    await sleep(settleMs);
    // The page's clock ticks in whole milliseconds, coarser than one call:
    // time batches of calls and divide.
    const trivial = await app.session.executeAsync(
      `const [count, batch, done] = arguments;
       (async () => {
         const call = () => VessaHost.invoke('formatter_installed').then((ok) => ({ ok }), (error) => ({ error }));
         for (let i = 0; i < 50; i++) await call();
         const perCall = [];
         let answer;
         const start = performance.now();
         for (let made = 0; made < count; made += batch) {
           const before = performance.now();
           for (let i = 0; i < batch; i++) answer = await call();
           perCall.push((performance.now() - before) / batch);
         }
         done({ perCall, total: performance.now() - start, answer });
       })();`,
      [roundTrips, roundTripBatch],
    );
    const large = await app.session.executeAsync(
      `const [count, bytes, done] = arguments;
       (async () => {
         // Not a valid workspace, so the host parses it and writes nothing.
         const workspace = { bench: 'a'.repeat(bytes) };
         const times = [];
         let answer;
         for (let i = 0; i < count; i++) {
           const before = performance.now();
           answer = await VessaHost.invoke('checkpoint_workspace', { workspace })
             .then((ok) => ({ ok }), (error) => ({ error }));
           times.push(performance.now() - before);
         }
         done({ times, answer });
       })();`,
      [largeCalls, largeBytes],
    );
    return { trivial, large };
  } finally {
    await app.stop();
  }
}

function printStart(runs) {
  const rows = [
    ['parsed', 'exec → page parsed, first deferred script runs'],
    ['scriptsRan', 'exec → all six scripts ran (DOMContentLoaded)'],
    ['firstPaint', 'exec → first contentful paint'],
    ['mapped', 'exec → window mapped (X MapNotify)'],
  ];
  for (const [key, label] of rows) {
    const values = runs.map((run) => run.figures[key]).filter((value) => value !== null);
    if (values.length === 0) {
      console.log(`cold start, ${label}: not available`);
      continue;
    }
    console.log(`cold start, ${label}: median ${ms(median(values))}, min ${ms(Math.min(...values))} (${values.length} runs)`);
  }
}

function printMemory(runs) {
  const totals = runs.map((run) => ({
    pss: run.memory.reduce((sum, entry) => sum + entry.pssKiB, 0),
    rss: run.memory.reduce((sum, entry) => sum + entry.rssKiB, 0),
  }));
  const byName = new Map();
  for (const entry of runs.at(-1).memory) byName.set(entry.name, (byName.get(entry.name) ?? 0) + entry.pssKiB);
  const parts = [...byName].map(([name, kib]) => `${name} ${mib(kib)}`).join(', ');
  console.log(
    `memory, whole process tree with the page loaded: Pss median ${mib(median(totals.map((t) => t.pss)))}, ` +
      `RSS median ${mib(median(totals.map((t) => t.rss)))} (${runs.length} runs; last run Pss: ${parts})`,
  );
}

function printBridge({ trivial, large }) {
  console.log(
    `IPC round trip, formatter_installed: median ${ms(median(trivial.perCall))}, p90 ${ms(quantile(trivial.perCall, 0.9))}, ` +
      `mean ${ms(trivial.total / roundTrips)} (${roundTrips} sequential calls timed in batches of ${roundTripBatch}; ` +
      `answer ${excerpt(trivial.answer)})`,
  );
  console.log(
    `IPC 8 MiB JSON argument, checkpoint_workspace round trip: median ${ms(median(large.times))}, ` +
      `min ${ms(Math.min(...large.times))} (${large.times.length} calls; answer ${excerpt(large.answer)})`,
  );
}

const display = await startDisplay();
try {
  const x = xwin(display.name);
  const runs = [];
  for (let run = 0; run < startRuns; run++) runs.push(await coldStart(display.name, x));
  printStart(runs);
  printMemory(runs);
  printBridge(await bridgeFigures(display.name));
} finally {
  display.stop();
}
