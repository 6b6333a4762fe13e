// Recovery figures of the real app under Xvfb: how many checkpoints typing
// sends, and how long a start takes to show a restored workspace of 20 tabs.
// Run: node bench/recovery-client.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// Typing: real key strokes through XTest, one every 80 ms, for about 5 s into
// a new draft; the page counts the checkpoint_workspace requests at its
// transport, and how many are in flight at once.
// Start-up: the data directory is prepared once (20 tabs with text, the
// window closed through the close flow); each start is then a new process
// on that directory, timed from the launcher's exec to the page's
// "workspace-rendered" mark, set once the restored tabs are rendered; the
// time until the page's scripts had all run is printed beside it.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { appWindow, launchApp } from '../tests/desktop/lib/app.mjs';
import { startDisplay } from '../tests/desktop/lib/display.mjs';
import { keysFor } from '../tests/desktop/lib/panels.mjs';
import { xwin } from '../tests/desktop/lib/xwin.mjs';
import { median } from './stats.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'vessa-recovery-bench-'));

const startRuns = 5;
const restoredTabs = 20;
const typed = 'thequickbrownfoxjumpsoverthelazydogpackmyboxwithfivedozenliquorjug';

const countCheckpoints = `
  window.counted = { keys: [], checkpoints: [], inFlight: 0, mostInFlight: 0 };
  document.addEventListener('keydown', () => window.counted.keys.push(performance.now()), true);
  const next = window.fetch;
  window.fetch = function (resource, init) {
    if (String(resource) !== 'ipc://localhost/checkpoint_workspace') return next.call(this, resource, init);
    const counted = window.counted;
    const entry = { sent: performance.now() };
    counted.checkpoints.push(entry);
    counted.mostInFlight = Math.max(counted.mostInFlight, ++counted.inFlight);
    const done = () => {
      counted.inFlight -= 1;
      entry.answered = performance.now();
    };
    return next.call(this, resource, init).finally(done);
  };`;

async function waitForWorkspace(session) {
  for (let waited = 0; waited < 15000; waited += 10) {
    const mark = await session.execute(
      "const [mark] = performance.getEntriesByName('workspace-rendered'); return mark ? performance.timeOrigin + mark.startTime : null",
    );
    if (mark !== null) return mark;
    await sleep(10);
  }
  throw new Error('the workspace was not rendered');
}

async function typingFigures(display, x) {
  const app = await launchApp(display, { dataHome: mkdtempSync(join(scratch, 'typing-')) });
  try {
    const window = await appWindow(x, app.pid);
    await waitForWorkspace(app.session);
    await app.session.execute("document.getElementById('new-button').click()");
    await app.session.execute(countCheckpoints);
    await x.key(window.id, ...keysFor(typed));
    await sleep(1000);
    const { keys, checkpoints, mostInFlight } = await app.session.execute('return window.counted');
    const typing = keys.at(-1) - keys[0];
    const during = checkpoints.filter(({ sent }) => sent >= keys[0] && sent <= keys.at(-1));
    const trips = checkpoints.map(({ sent, answered }) => answered - sent);
    return {
      seconds: typing / 1000,
      keys: keys.length,
      sent: checkpoints.length,
      perSecond: during.length / (typing / 1000),
      mostInFlight,
      medianTrip: median(trips),
      longestTrip: Math.max(...trips),
    };
  } finally {
    await app.stop();
  }
}

// 19 drafts beside the first sample, each with a few kilobytes of Markdown
// put in as typed text; the window then closes through the close flow,
// which stores them.
async function prepareWorkspace(display, x) {
  const dataHome = mkdtempSync(join(scratch, 'restore-'));
  const app = await launchApp(display, { dataHome });
  const window = await appWindow(x, app.pid);
  await waitForWorkspace(app.session);
  await app.session.execute(
    `const [count] = arguments;
     for (let tab = 2; tab <= count; tab++) {
       document.getElementById('new-button').click();
       document.querySelector('#content .cm-content').focus();
       const text = '# 草稿 ' + tab + '\\n\\n' + '清晨六点半，码头比街道早醒。雾贴在水面，渡轮靠岸的声音先传过来。\\n\\n'.repeat(40);
       document.execCommand('insertText', false, text);
     }`,
    [restoredTabs],
  );
  await x.close(window.id);
  if ((await app.exitStatus(10000)) !== 0) throw new Error('the app did not close cleanly');
  await app.stop();
  const stored = readFileSync(join(dataHome, 'app.vessa.editor/workspace-v1.json'));
  const dirty = JSON.parse(stored).tabs.filter((tab) => tab.dirty && tab.source.length > 1000).length;
  if (dirty !== restoredTabs - 1) throw new Error(`${dirty} drafts stored with their text`);
  return { bytes: stored.length, dataHome };
}

async function restoreFigures(display, x) {
  const { bytes, dataHome } = await prepareWorkspace(display, x);
  const times = [];
  const scripts = [];
  for (let run = 0; run < startRuns; run++) {
    const app = await launchApp(display, { dataHome });
    try {
      const rendered = await waitForWorkspace(app.session);
      const tabs = await app.session.execute("return document.querySelectorAll('#tabs .tab').length");
      if (tabs !== restoredTabs) throw new Error(`${tabs} tabs restored`);
      const scriptsRan = await app.session.execute(
        "return performance.timeOrigin + performance.getEntriesByType('navigation')[0].domContentLoadedEventStart",
      );
      times.push(rendered - app.startedAt);
      scripts.push(scriptsRan - app.startedAt);
    } finally {
      await app.stop();
    }
  }
  return { bytes, times, scripts };
}

const display = await startDisplay();
try {
  const x = xwin(display.name);
  const typing = await typingFigures(display.name, x);
  console.log(`typing ${typing.seconds.toFixed(1)} s (${typing.keys} keys): ${typing.sent} checkpoints sent, `
    + `${typing.perSecond.toFixed(2)} per second while typing, at most ${typing.mostInFlight} in flight`);
  console.log(`checkpoint round trip: median ${typing.medianTrip.toFixed(1)} ms, longest ${typing.longestTrip.toFixed(1)} ms`);
  const { bytes, times, scripts } = await restoreFigures(display.name, x);
  console.log(`exec → restored workspace of ${restoredTabs} tabs (${(bytes / 1024).toFixed(0)} KiB stored) rendered: median ${median(times).toFixed(0)} ms `
    + `(runs: ${times.map((time) => time.toFixed(0)).join(', ')} ms); exec → all scripts ran: median ${median(scripts).toFixed(0)} ms`);
} finally {
  display.stop();
  rmSync(scratch, { recursive: true, force: true });
}
