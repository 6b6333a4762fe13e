// The desktop app's weight under Xvfb, each start a new process with a file
// on its command line (`vessa-markdown FILE`), as a user opens one:
//   1. Pss of the whole process tree (host, WebKit web and network
//      processes) 3 s after exec, a small Markdown file open;
//   2. the same with an 8 MiB file open, and again once its tab is closed;
//   3. background CPU of the tree with a 380 KiB document open and focused,
//      no input, once its start-up work is over (the caret blinks), and again
//      from 12 s after focusing, past the 10 s after which the caret stops
//      blinking, as GTK's own text widgets do; and again,
//      3–8 s after focusing, for a user whose GTK settings turn the blink
//      off (a fresh config home with gtk-3.0/settings.ini);
//   4. CPU of the tree per typed character, real XTest keys 40 ms apart into
//      that document;
//   5. exec → first contentful paint, and exec → the files from the command
//      line are open (the page's "handed-files-opened" mark).
// Opening and saving against cat and cp are timed by bench/open-large.mjs
// and the host's own benches; they need the native file panels.
// Run: node bench/desktop-figures.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// CPU comes from /proc/<pid>/task/*/schedstat: nanoseconds on the CPU per
// thread, finer than the 10 ms ticks of stat. Pss splits pages shared with
// other processes, so it reads lower while other WebKit apps run beside it.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { appWindow, launchApp } from '../tests/desktop/lib/app.mjs';
import { startDisplay } from '../tests/desktop/lib/display.mjs';
import { waitInPage } from '../tests/desktop/lib/wait.mjs';
import { xwin } from '../tests/desktop/lib/xwin.mjs';
import { longMarkdown } from './long-markdown.mjs';
import { readProc, treeMemory, treeThreadDirs } from './process_tree.mjs';
import { median } from './stats.mjs';

const runs = 3;
const memoryAtMs = 3000;
const settleMs = 3000; // the start-up's parse, checkpoint and scrollbar work
const idleMs = 5000;
const lateIdleFromMs = 12000; // after focusing
const keys = 100;
const typingGapMs = 40;

const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const ms = (value) => `${value.toFixed(1)} ms`;
const perSecond = (value) => `${value.toFixed(1)} ms/s`;
const spread = (values, unit) =>
  `median ${unit(median(values))}, ${unit(Math.min(...values))}–${unit(Math.max(...values))} over ${values.length} runs`;

// CPU time in ms of every thread in the tree, keyed by pid/tid.
function treeCpu(root) {
  const times = new Map();
  for (const { pid, tid, dir } of treeThreadDirs(root)) {
    const schedstat = readProc(`${dir}/schedstat`);
    if (schedstat) times.set(`${pid}/${tid}`, Number(schedstat.split(' ')[0]) / 1e6);
  }
  return times;
}

// CPU spent between two samples; threads that ended meanwhile count up to
// their last sample.
function cpuBetween(before, after) {
  let total = 0;
  for (const [key, value] of after) total += value - (before.get(key) ?? 0);
  return total;
}

const treePss = (pid) => treeMemory(pid).reduce((sum, entry) => sum + entry.pssKiB, 0);
const parts = (pid) =>
  [...treeMemory(pid).reduce((byName, { name, pssKiB }) => byName.set(name, (byName.get(name) ?? 0) + pssKiB), new Map())]
    .map(([name, kib]) => `${name} ${mib(kib)}`)
    .join(', ');

// The start-up is over and `name` has a tab: a file the app refused would
// leave the figures measuring the sample alone.
async function opened(session, name) {
  await waitInPage(session, 'the files from the command line', `
    return performance.getEntriesByName('handed-files-opened').length > 0 ? true : null;`, 30000);
  const tabs = await session.execute(`return [...document.querySelectorAll('.tab')].map((tab) => tab.textContent)`);
  if (!tabs.some((tab) => tab.includes(name))) throw new Error(`${name} did not open; tabs: ${tabs.join(', ')}`);
}

async function withApp(display, file, work, env) {
  const app = await launchApp(display, { args: [file], env });
  try {
    return await work(app);
  } finally {
    await app.stop();
  }
}

async function smallFile(display, file) {
  return withApp(display, file, async (app) => {
    await opened(app.session, 'small');
    await sleep(app.startedAt + memoryAtMs - Date.now());
    const pss = treePss(app.pid);
    const page = await app.session.execute(`return {
      origin: performance.timeOrigin,
      paint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
      opened: performance.getEntriesByName('handed-files-opened')[0].startTime,
    }`);
    const since = (relative) => (relative === null ? null : page.origin + relative - app.startedAt);
    return { pss, parts: parts(app.pid), paint: since(page.paint), opened: since(page.opened) };
  });
}

async function largeFile(display, file) {
  return withApp(display, file, async (app) => {
    await opened(app.session, 'large');
    await sleep(settleMs);
    const open = treePss(app.pid);
    await app.session.execute(`document.querySelector('.tab.active .tab-close').click()`);
    await waitInPage(app.session, 'the tab to close', `
      return [...document.querySelectorAll('.tab')].some((tab) => tab.textContent.includes('large')) ? null : true;`);
    await sleep(settleMs);
    return { open, closed: treePss(app.pid) };
  });
}

const editorTarget = `return document.querySelector('#content .cm-content') ? '#content .cm-content' : '#source';`;

async function typedInto(app, x, window, target) {
  await app.session.execute(
    `window.typedKeys = 0;
     document.querySelector(arguments[0]).addEventListener('beforeinput', () => { window.typedKeys += 1; });`,
    [target],
  );
  const before = treeCpu(app.pid);
  const start = performance.now();
  for (let i = 0; i < keys; i++) {
    await sleep(start + i * typingGapMs - performance.now());
    await x.key(window.id, 'abcdefghij'[i % 10]);
  }
  await sleep(1500); // the refresh and the checkpoint the keys caused
  const cost = cpuBetween(before, treeCpu(app.pid));
  const seen = await app.session.execute('return window.typedKeys');
  if (seen !== keys) throw new Error(`${target} saw ${seen} of ${keys} keys`);
  return cost / keys;
}

// CPU of the tree per second of wall time over the next idleMs.
async function idleCpu(pid) {
  const before = treeCpu(pid);
  const start = performance.now();
  await sleep(idleMs);
  return (cpuBetween(before, treeCpu(pid)) * 1000) / (performance.now() - start);
}

// Focuses the editor of the opened 380 KiB document; returns its selector.
async function focusEditor(app) {
  await opened(app.session, 'medium');
  const target = await app.session.execute(editorTarget);
  await app.session.execute('document.querySelector(arguments[0]).focus()', [target]);
  return target;
}

async function mediumFile(display, x, file) {
  return withApp(display, file, async (app) => {
    const window = await appWindow(x, app.pid);
    const target = await focusEditor(app);
    const focusedAt = performance.now();
    await sleep(settleMs);
    const idle = await idleCpu(app.pid);
    await sleep(focusedAt + lateIdleFromMs - performance.now());
    const lateIdle = await idleCpu(app.pid);
    return { target, idle, lateIdle, perKey: await typedInto(app, x, window, target) };
  });
}

async function blinkOffFile(display, file, configHome) {
  return withApp(display, file, async (app) => {
    await focusEditor(app);
    await sleep(settleMs);
    return idleCpu(app.pid);
  }, { XDG_CONFIG_HOME: configHome });
}

// The first `bytes` bytes of `text`, cut before a character, not inside one.
function firstBytes(text, bytes) {
  const encoded = Buffer.from(text);
  let end = Math.min(bytes, encoded.length);
  while (end > 0 && (encoded[end] & 0xc0) === 0x80) end--;
  return encoded.subarray(0, end).toString();
}

function repeated(text, bytes) {
  return firstBytes(text.repeat(Math.ceil(bytes / Buffer.byteLength(text)) + 1), bytes);
}

const dir = mkdtempSync(join(tmpdir(), 'vessa-figures-'));
const files = { small: join(dir, 'small.md'), medium: join(dir, 'medium.md'), large: join(dir, 'large.md') };
writeFileSync(files.small, '# Notes\n\nA short paragraph with *emphasis* and a [link](https://example.org).\n');
writeFileSync(files.medium, firstBytes(longMarkdown('【甲】', 1, 380 * 1024), 380 * 1024));
writeFileSync(files.large, repeated('第 N 行 · The ferry turns slowly before the breakwater; 雾贴在水面，渡轮靠岸的声音先传过来。\n', 8 * 1024 * 1024));
const blinkOff = join(dir, 'blink-off');
mkdirSync(join(blinkOff, 'gtk-3.0'), { recursive: true });
writeFileSync(join(blinkOff, 'gtk-3.0/settings.ini'), '[Settings]\ngtk-cursor-blink=false\n');
const display = await startDisplay();
try {
  const x = xwin(display.name);
  const small = [];
  const large = [];
  const medium = [];
  const still = [];
  for (let run = 0; run < runs; run++) {
    small.push(await smallFile(display.name, files.small));
    large.push(await largeFile(display.name, files.large));
    medium.push(await mediumFile(display.name, x, files.medium));
    still.push(await blinkOffFile(display.name, files.medium, blinkOff));
  }
  const present = (values) => values.filter((value) => value !== null);
  console.log([
    `1. Pss of the process tree ${memoryAtMs / 1000} s after exec, small file (goal ≤ 200 MiB): ${spread(small.map((r) => r.pss), mib)}` +
      `; last run: ${small.at(-1).parts}`,
    `2. Pss with the 8 MiB file open (goal ≤ 300 MiB): ${spread(large.map((r) => r.open), mib)}; ` +
      `after its tab closed: ${spread(large.map((r) => r.closed), mib)}`,
    `3. background CPU, 380 KiB document open and focused (${medium[0].target}), no input (goal ≤ 5 ms/s): ` +
      `caret blinking, ${settleMs / 1000}–${(settleMs + idleMs) / 1000} s after focusing: ${spread(medium.map((r) => r.idle), perSecond)}; ` +
      `past the blink timeout, ${lateIdleFromMs / 1000}–${(lateIdleFromMs + idleMs) / 1000} s: ${spread(medium.map((r) => r.lateIdle), perSecond)}; ` +
      `blink turned off in the user's GTK settings, ${settleMs / 1000}–${(settleMs + idleMs) / 1000} s: ${spread(still, perSecond)}`,
    `4. CPU per typed character, ${keys} XTest keys ${typingGapMs} ms apart (goal ≤ 10 ms): ${spread(medium.map((r) => r.perKey), ms)}`,
    `5. exec → first contentful paint: ${spread(present(small.map((r) => r.paint)), ms)}; ` +
      `exec → files from the command line open: ${spread(small.map((r) => r.opened), ms)}`,
  ].join('\n'));
} finally {
  display.stop();
  rmSync(dir, { recursive: true, force: true });
}
