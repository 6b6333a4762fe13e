// Node side of tools/xwin.c: compiled once per process, run against one display.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const source = new URL('../tools/xwin.c', import.meta.url).pathname;
let compiled;

function binary() {
  compiled ??= (async () => {
    const dir = mkdtempSync(join(tmpdir(), 'vessa-xwin-'));
    process.once('exit', () => rmSync(dir, { recursive: true, force: true }));
    const path = join(dir, 'xwin');
    await run('cc', ['-O2', '-o', path, source, '-lX11', '-lXtst']);
    return path;
  })();
  return compiled;
}

export function xwin(display) {
  const env = { ...process.env, DISPLAY: display };
  const exec = async (...args) => (await run(await binary(), args, { env })).stdout;
  return {
    // Viewable top-level windows of a process: [{id, x, y, width, height}].
    async windows(pid) {
      return (await exec('find', String(pid)))
        .split('\n')
        .filter(Boolean)
        .map((line) => {
          const [id, x, y, width, height] = line.split(' ');
          return { id, x: +x, y: +y, width: +width, height: +height };
        });
    },
    close: (id) => exec('close', id),
    // The colours of a rectangle of the window, row by row: [['rrggbb', ...], ...].
    pixels: async (id, x, y, width, height) =>
      (await exec('pixels', id, ...[x, y, width, height].map((n) => String(Math.round(n)))))
        .split('\n')
        .filter(Boolean)
        .map((row) => row.split(' ')),
    key: (id, ...combos) => exec('key', id, ...combos),
    // Drags `uris` from another X client onto the window at root position
    // (x, y) and drops them; resolves once the window has accepted the drop.
    drop: (id, x, y, ...uris) => exec('drop', id, String(Math.round(x)), String(Math.round(y)), ...uris),
    // Resolves once the watcher listens; `mapped` then gives the wall-clock
    // time (ms, fractional) of the first top-level map, or null on time-out.
    async watchFirstMap(timeoutMs) {
      const watcher = spawn(await binary(), ['wait-map', String(timeoutMs)], { env, stdio: ['ignore', 'pipe', 'inherit'] });
      let out = '';
      const exited = new Promise((resolve) => watcher.on('exit', resolve));
      await new Promise((resolve, reject) => {
        watcher.stdout.on('data', (chunk) => {
          out += chunk;
          if (out.includes('ready\n')) resolve();
        });
        exited.then(() => reject(new Error('xwin wait-map could not start')));
      });
      return {
        mapped: exited.then((code) => (code === 0 ? Number(BigInt(out.split('\n')[1]) / 1000n) / 1000 : null)),
      };
    },
  };
}
