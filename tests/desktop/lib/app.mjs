// Starts the real app under WebKitWebDriver on a given display, with a fresh
// data directory, and hands back the session plus what the process tree needs.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDriver } from './webdriver.mjs';

const repoRoot = new URL('../../../', import.meta.url).pathname;
export const appBinary = process.env.VESSA_BINARY ?? join(repoRoot, 'build/vessa-markdown');

// WebKitWebDriver launches the binary it is given; this wrapper records the
// exec time, its own pid, the app's pid and the app's exit status, which the
// driver keeps to itself.
function writeLauncher(dir, cwd) {
  const path = join(dir, 'launch.sh');
  const file = (name) => `'${join(dir, name)}'`;
  writeFileSync(
    path,
    `#!/bin/sh
echo $$ > ${file('launcher.tmp')} && mv ${file('launcher.tmp')} ${file('launcher')}
date +%s%N > ${file('started')}
cd '${cwd}' || exit 127
'${appBinary}' "$@" &
echo $! > ${file('pid.tmp')} && mv ${file('pid.tmp')} ${file('pid')}
wait $!
echo $? > ${file('status.tmp')} && mv ${file('status.tmp')} ${file('status')}
`,
    { mode: 0o755 },
  );
  return path;
}

async function poll(what, read, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(25);
  }
}

function readNumber(path) {
  return existsSync(path) ? Number(readFileSync(path, 'utf8').trim()) : undefined;
}

// Gone, or a zombie its parent has not reaped yet: either way it runs no more.
function hasEnded(pid) {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /s, '').startsWith('Z');
  } catch {
    return true;
  }
}

// The app's helper processes (WebKit's web and network processes): they may
// still write into the data directory for a moment after the app has gone.
function childrenOf(parent) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === parent) children.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return children;
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The environment of one app start. Every start gets a session bus of its
// own choosing: `bus` (a private dbus-daemon's address) or none at all, so
// that two test apps never meet on a shared bus and hand files to each other.
export function appEnv(display, dataHome, bus) {
  return {
    ...process.env,
    DISPLAY: display,
    XDG_DATA_HOME: dataHome,
    DBUS_SESSION_BUS_ADDRESS: bus ?? 'unix:path=/nonexistent/vessa-test-no-bus',
    // No accessibility bus under Xvfb: keep GTK from waiting for it.
    NO_AT_BRIDGE: '1',
  };
}

// `dataHome` keeps one data directory across starts; by default every start
// gets a fresh one, removed with it. `args` follow --automation on the app's
// command line, which runs in `cwd`; `env` adds to the app's environment.
export async function launchApp(display, { dataHome: keptDataHome, args = [], cwd = process.cwd(), bus, env: extraEnv } = {}) {
  if (!existsSync(appBinary)) throw new Error(`${appBinary} does not exist: build the host first`);
  const dir = mkdtempSync(join(tmpdir(), 'vessa-desktop-'));
  const dataHome = keptDataHome ?? join(dir, 'data');
  if (!keptDataHome) mkdirSync(dataHome);
  const env = { ...appEnv(display, dataHome, bus), ...extraEnv };
  const driver = await startDriver(env);
  let pid;
  const cleanup = () => {
    driver.stop();
    if (pid && isAlive(pid)) process.kill(pid, 'SIGKILL');
    rmSync(dir, { recursive: true, force: true });
  };
  process.once('exit', cleanup);
  try {
    const session = await driver.newSession({
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: writeLauncher(dir, cwd), args: ['--automation', ...args] } },
    });
    pid = await poll('the app pid', () => readNumber(join(dir, 'pid')), 5000);
    const app = {
      session,
      pid,
      dataHome,
      startedAt: Number(BigInt(readFileSync(join(dir, 'started'), 'utf8').trim()) / 1000n) / 1000,
      alive: () => isAlive(pid),
      // The exit status once the process has ended, or a time-out error.
      exitStatus: (timeoutMs = 5000) => poll('the app to exit', () => readNumber(join(dir, 'status')), timeoutMs),
      async stop() {
        const helpers = childrenOf(pid);
        await session.delete();
        if (isAlive(pid)) process.kill(pid, 'SIGKILL');
        // The launcher writes the exit status into `dir` after the app has
        // gone; removing the folder before it is done races with that write.
        const launcher = readNumber(join(dir, 'launcher'));
        await poll('the launcher to finish', () => (hasEnded(launcher) ? true : undefined), 5000);
        await poll('the app\'s helper processes to end', () => (helpers.every(hasEnded) ? true : undefined), 5000);
        cleanup();
        process.removeListener('exit', cleanup);
      },
    };
    await poll(
      'the page to load',
      () =>
        session
          .execute("return document.readyState === 'complete' && typeof VessaHost === 'object'")
          .then((ready) => ready || undefined, () => undefined),
      15000,
    );
    return app;
  } catch (error) {
    cleanup();
    throw error;
  }
}

// A launch of the app outside WebDriver, as a user starts it a second time:
// resolves to its exit code and output once it has ended.
export function runApp(display, { dataHome, args = [], cwd = process.cwd(), bus }) {
  return new Promise((resolve, reject) => {
    const child = spawn(appBinary, args, { cwd, env: appEnv(display, dataHome, bus), stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => (stdout += chunk));
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.once('error', reject);
    child.once('close', (code) => resolve({ code, stdout, stderr }));
  });
}

// The app's one viewable top-level X window, once it is there.
export function appWindow(x, pid) {
  return poll('the app window', async () => (await x.windows(pid))[0], 5000);
}
