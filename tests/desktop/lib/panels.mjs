// Drives the host's native file panels. A command that shows a panel is left
// pending in the page while the test works the panel with real keys; its
// answer is collected afterwards.
import { execFile } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const run = promisify(execFile);

// Starts `command` in the page without waiting for it. The answer is kept as
// the page's JSON text: the driver does not keep the order of keys.
export async function startCommand(session, command, args) {
  await session.execute(
    `const [command, args] = arguments;
     window.__panelCall = VessaHost.invoke(command, args ?? undefined).then(
       (value) => ({ ok: true, json: JSON.stringify(value) }),
       (error) => ({ ok: false, error: String(error) }));`,
    [command, args ?? null],
  );
}

// The pending command's outcome: {ok: true, json} or {ok: false, error}.
export async function commandOutcome(session, timeoutMs = 5000) {
  const outcome = await session.executeAsync(
    `const [timeoutMs, done] = arguments;
     const late = new Promise((resolve) => setTimeout(() => resolve({ late: true }), timeoutMs));
     Promise.race([window.__panelCall, late]).then(done);`,
    [timeoutMs],
  );
  if (outcome.late) throw new Error(`no answer within ${timeoutMs} ms`);
  return outcome;
}

export async function invokeCommand(session, command, args) {
  await startCommand(session, command, args);
  return commandOutcome(session);
}

// The first top-level window of the process that is not in `known`, once it
// is mapped: a panel left hanging by an earlier failure is never picked up.
export async function waitForPanel(x, pid, known, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const panel = (await x.windows(pid)).find((window) => !known.includes(window.id));
    if (panel) return panel;
    if (Date.now() > deadline) throw new Error(`no panel window appeared within ${timeoutMs} ms`);
    await sleep(50);
  }
}

// Types `combos` into the panel, then presses `last` and waits for the panel
// to close. The chooser's entry looks for completions a little after the last
// key stroke; a Return that comes before that leaves the chooser hanging with
// no answer, so `last` waits as long as a person would.
export async function finishPanel(x, pid, panelId, combos, last, timeoutMs = 5000) {
  if (combos.length > 0) {
    await x.key(panelId, ...combos);
    await sleep(400);
  }
  await x.key(panelId, last);
  const deadline = Date.now() + timeoutMs;
  while ((await x.windows(pid)).some((window) => window.id === panelId)) {
    if (Date.now() > deadline) throw new Error(`the panel was still on screen ${timeoutMs} ms after ${last}`);
    await sleep(50);
  }
}

// `start` makes the app of a `useApp` context show a panel; the panel gets
// `combos`, then `last`. On failure the screen is described and any panel
// left over is dismissed, so the next test starts with the main window alone.
export async function workPanel(context, label, start, combos, last = 'Return') {
  const { x, app, window } = context;
  const known = (await x.windows(app.pid)).map((shownWindow) => shownWindow.id);
  await start();
  try {
    const panel = await waitForPanel(x, app.pid, known);
    await finishPanel(x, app.pid, panel.id, combos, last);
  } catch (error) {
    error.message += `\n${await describeScreen(x, app.pid, context.display.name, label)}`;
    for (const left of await x.windows(app.pid)) {
      if (left.id !== window.id) await x.key(left.id, 'Escape').catch(() => {});
    }
    throw error;
  }
}

// Key combos (xwin key names) that type `text`; paths use few characters.
const named = { '/': 'slash', '.': 'period', '-': 'minus', _: 'shift+minus', ' ': 'space' };
export function keysFor(text) {
  return [...text].map((char) => {
    if (char in named) return named[char];
    if (/^[a-z0-9]$/.test(char)) return char;
    if (/^[A-Z]$/.test(char)) return `shift+${char.toLowerCase()}`;
    throw new Error(`no key for ${JSON.stringify(char)} in ${text}`);
  });
}

// What was on screen, for a failure message: the app's windows, plus a
// screenshot of the display when ImageMagick's import is installed.
export async function describeScreen(x, pid, display, label) {
  const windows = await x.windows(pid).catch((error) => `unknown (${error.message})`);
  let shot = 'no screenshot (ImageMagick import not installed)';
  const path = join(tmpdir(), `vessa-panels-${label}-${Date.now()}.png`);
  try {
    await run('import', ['-display', display, '-window', 'root', path]);
    shot = `screenshot ${path}`;
  } catch (error) {
    if (error.code !== 'ENOENT') shot = `no screenshot (${error.message})`;
  }
  return `app windows: ${JSON.stringify(windows)}; ${shot}`;
}
