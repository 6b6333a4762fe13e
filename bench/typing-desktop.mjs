// What typing costs in the real app under Xvfb: CPU time of the whole process
// tree (host, WebKit web process, network process; utime + stime from /proc)
//   a. per typed character, real XTest keys 40 ms apart into a 380 KiB
//      Markdown draft in the writing editor, cursor in the middle;
//   b. per second with that document open and focused, nothing typed, and
//      with the focus taken off the editor (no caret to blink);
//   c. per typed character into the first sample as shipped (a few hundred
//      bytes), for what the document's size adds;
//   d. per typed character into a bare text field alone on the page, for
//      what the engine's input path costs without the page's own work;
// and where the time goes: the page (the web process's main thread, which
// runs the page's scripts, style, layout and paint recording, with its JIT
// and GC helpers), painting and compositing (Skia workers, the compositor,
// Mesa's software GL under Xvfb), and the host; per thread for a. The X
// server's own CPU is printed beside it; it is not part of the tree.
// Painting and compositing run at a steady rate even with nothing typed (b.),
// so they weigh on every figure per key; the page's share is what the
// interface decides.
// Run: node bench/typing-desktop.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// The CPU figures include what the keys leave behind after the last one (the
// 240 ms refresh, the recovery checkpoint), as bench/interface.mjs does. Each
// key is its own `xwin key` run, started on a fixed 40 ms timeline; the page
// counts the keys that arrived and any focus loss, and the run fails if a key
// went missing.
import { readdirSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { appWindow, launchApp } from '../tests/desktop/lib/app.mjs';
import { startDisplay } from '../tests/desktop/lib/display.mjs';
import { xwin } from '../tests/desktop/lib/xwin.mjs';
import { longMarkdown } from './long-markdown.mjs';
import { readProc, treeThreadDirs } from './process_tree.mjs';
import { median } from './stats.mjs';

const documentLength = 380 * 1024;
const keys = 250;
const typingGapMs = 40;
const idleMs = 5000;
const settleMs = 1500; // the refresh and the checkpoint the keys caused
const runs = 3;
const ticksPerSecond = 100; // USER_HZ: the unit of utime and stime on Linux

const ms = (value) => `${value.toFixed(1)} ms`;
const spread = (values, unit = ms) => `median ${unit(median(values))}, ${unit(Math.min(...values))}–${unit(Math.max(...values))} over ${values.length} runs`;

// utime + stime in ms of a /proc stat line; the fields after the command name,
// which sits in parentheses and may itself hold spaces or ')'.
function cpuMs(stat) {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond;
}

// CPU per thread of every process in the tree: {"process/thread": ms}. Thread
// names lose their trailing numbers, so a pool counts as one entry.
function treeThreads(root) {
  const threads = {};
  for (const { pid, name, tid, dir } of treeThreadDirs(root)) {
    const stat = readProc(`${dir}/stat`);
    if (!stat) continue;
    const thread = tid === String(pid) ? 'main' : stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/[\d#:]+$/, '');
    const key = `${name}/${thread}`;
    threads[key] = (threads[key] ?? 0) + cpuMs(stat);
  }
  return threads;
}

// The Xvfb this process started: the one whose parent we are.
function xServerPid() {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readProc(`/proc/${entry}/stat`);
    if (stat?.includes('(Xvfb)') && Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === process.pid) return Number(entry);
  }
  throw new Error('the Xvfb of this bench was not found');
}

function sample(app, xServer) {
  return { at: performance.now(), threads: treeThreads(app.pid), xServer: cpuMs(readProc(`/proc/${xServer}/stat`)) };
}

// The CPU spent between two samples, per thread and in total.
function between(before, after) {
  const threads = {};
  for (const [key, value] of Object.entries(after.threads)) threads[key] = value - (before.threads[key] ?? 0);
  const total = Object.values(threads).reduce((sum, value) => sum + value, 0);
  return { threads, total, xServer: after.xServer - before.xServer, elapsed: after.at - before.at };
}

const editor = '#content .cm-content';

// Counts the keys that reach the typing target and the times it loses focus.
const watchTarget = `
  const target = document.querySelector(arguments[0]);
  window.typingSeen = { keys: 0, blurs: 0 };
  target.addEventListener('beforeinput', () => { window.typingSeen.keys += 1; });
  target.addEventListener('blur', () => { window.typingSeen.blurs += 1; });`;

async function type(x, window, count) {
  const start = performance.now();
  for (let i = 0; i < count; i++) {
    await sleep(start + i * typingGapMs - performance.now());
    const key = 'vessa markdown '[i % 15];
    await x.key(window.id, key === ' ' ? 'space' : key);
  }
}

// Keys typed into the focused target, with the CPU they cost the tree.
async function typingCost(app, x, window, xServer, target = editor) {
  await app.session.execute(watchTarget, [target]);
  const before = sample(app, xServer);
  await type(x, window, keys);
  await sleep(settleMs);
  const cost = between(before, sample(app, xServer));
  const seen = await app.session.execute('return window.typingSeen');
  if (seen.keys !== keys || seen.blurs !== 0) {
    throw new Error(`${target} saw ${seen.keys} of ${keys} keys and lost focus ${seen.blurs} times`);
  }
  return cost;
}

async function idleCost(app, xServer) {
  const before = sample(app, xServer);
  await sleep(idleMs);
  return between(before, sample(app, xServer));
}

// A synthetic paste into the focused writing editor: the library inserts the
// event's text at the selection and leaves the cursor after it.
async function paste(session, text) {
  await session.execute(
    `const data = new DataTransfer();
     data.setData('text/plain', arguments[0]);
     document.querySelector(arguments[1]).dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
    [text, editor],
  );
}

async function focusEditor(session) {
  await session.execute('document.querySelector(arguments[0]).focus()', [editor]);
}

// The same keys into a plain text field alone on the page: what the engine's
// input path costs without any of the page's own work.
async function bareFieldCost(app, x, window, xServer) {
  await app.session.execute(`const field = document.createElement('textarea');
    field.id = 'bare-field';
    document.body.replaceChildren(field);
    field.focus();`);
  await sleep(settleMs);
  return typingCost(app, x, window, xServer, '#bare-field');
}

// One app start: the sample first, then a new draft filled with the long
// text, the cursor in its middle, idle, then typing.
async function oneRun(display, x, text) {
  const app = await launchApp(display);
  try {
    const window = await appWindow(x, app.pid);
    const xServer = xServerPid();
    await sleep(settleMs);
    await focusEditor(app.session);
    await x.key(window.id, 'ctrl+End');
    await sleep(settleMs);
    const sampleTyping = await typingCost(app, x, window, xServer);

    await app.session.execute("document.getElementById('new-button').click()");
    await focusEditor(app.session);
    const middle = Math.floor(text.length / 2);
    await paste(app.session, text.slice(middle));
    await x.key(window.id, 'ctrl+Home');
    await paste(app.session, text.slice(0, middle));
    await sleep(3 * settleMs);
    const length = await app.session.execute('return document.querySelector(arguments[0]).textContent.length', [editor]);
    if (length === 0) throw new Error('the long draft shows no text');
    const idle = await idleCost(app, xServer);
    const typing = await typingCost(app, x, window, xServer);
    await app.session.execute('document.activeElement.blur()');
    await sleep(settleMs);
    const unfocused = await idleCost(app, xServer);
    const bareField = await bareFieldCost(app, x, window, xServer);
    return { sampleTyping, idle, typing, unfocused, bareField };
  } finally {
    await app.stop();
  }
}

// Where a cost went: the page's own thread and the engine's helpers for its
// scripts; painting and compositing (Skia rasterisation, the compositor, and
// Mesa's software GL, llvmpipe, under Xvfb); the host process; the rest.
const shares = [
  ['page (web process main thread, JIT, GC)', (name) => /^WebKitWebProcess\/(main|JIT|Heap)/.test(name)],
  ['painting and compositing', (name) => /^WebKitWebProcess\/.*(llvmpipe|Compositor|Skia)/.test(name)],
  ['host (vessa-markdown)', (name) => name.startsWith('vessa-markdown/')],
  ['other', () => true],
];

function shareOf(threads) {
  const sums = new Map(shares.map(([label]) => [label, 0]));
  for (const [name, value] of Object.entries(threads)) {
    const [label] = shares.find(([, test]) => test(name));
    sums.set(label, sums.get(label) + value);
  }
  return sums;
}

// "label median" for each share over the runs, each run's time divided by `per`.
function shareLine(costs, per, unit) {
  const sums = costs.map((cost) => shareOf(cost.threads));
  return shares.map(([label]) => `${label} ${unit(median(sums.map((sum, i) => sum.get(label) / per(costs[i]))))}`).join(', ');
}

function topThreads(costs, per, count) {
  const names = new Set(costs.flatMap((cost) => Object.keys(cost.threads)));
  return [...names]
    .map((name) => [name, median(costs.map((cost) => (cost.threads[name] ?? 0) / per(cost)))])
    .sort((a, b) => b[1] - a[1])
    .slice(0, count);
}

const text = longMarkdown('【甲】', 1, documentLength);
const display = await startDisplay();
try {
  const x = xwin(display.name);
  const results = [];
  for (let run = 0; run < runs; run++) results.push(await oneRun(display.name, x, text));
  const column = (name) => results.map((result) => result[name]);
  const perKey = (cost) => cost.total / keys;
  const perSecond = (cost) => (cost.total * 1000) / cost.elapsed;
  const keysOf = () => keys;
  const secondsOf = (cost) => cost.elapsed / 1000;
  const rate = (value) => `${value.toFixed(1)} ms/s`;
  const perKeyLines = (label, costs) => [
    `${label}: ${spread(costs.map(perKey))}`,
    `   of which: ${shareLine(costs, keysOf, ms)}`,
  ];
  const perSecondLines = (label, costs) => [
    `${label}: ${spread(costs.map(perSecond), rate)}`,
    `   of which: ${shareLine(costs, secondsOf, rate)}`,
  ];
  const typing = column('typing');

  console.log([
    `document: ${text.length} UTF-16 units (${Buffer.byteLength(text)} bytes) of Markdown in a new draft; ${keys} XTest keys ${typingGapMs} ms apart, cursor in the middle`,
    ...perKeyLines('a. process tree CPU per typed character (goal ≤ 10 ms)', typing),
    `   threads: ${topThreads(typing, keysOf, 12).map(([name, value]) => `${name} ${value.toFixed(2)}`).join(', ')}`,
    `   X server, beside the tree: ${spread(typing.map((cost) => cost.xServer / keys))}`,
    ...perSecondLines('b. idle process tree, document open and focused', column('idle')),
    ...perSecondLines('b. idle process tree, the editor not focused', column('unfocused')),
    ...perKeyLines('c. process tree CPU per typed character into the sample as shipped', column('sampleTyping')),
    ...perKeyLines('d. process tree CPU per typed character into a bare text field', column('bareField')),
  ].join('\n'));
} finally {
  display.stop();
}
