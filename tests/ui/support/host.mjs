// Runs the real host in preview mode: it serves the compiled-in interface on
// 127.0.0.1 at the port it is given.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:net';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
// A build directory other than build/ can be named through VESSA_BINARY.
const binary = process.env.VESSA_BINARY ?? path.join(repo, 'build/vessa-markdown');
const startTimeout = 15_000;

export async function freePort() {
  const server = createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

function awaitLine(child, expected) {
  return new Promise((resolve, reject) => {
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const timer = setTimeout(() => reject(new Error(`no "${expected}" within ${startTimeout} ms\n${stderr}`)), startTimeout);
    const finish = (outcome) => { clearTimeout(timer); outcome(); };
    createInterface({ input: child.stdout }).on('line', (line) => {
      if (line.trim() === expected) finish(resolve);
    });
    child.once('error', (error) => finish(() => reject(new Error(`cannot start ${binary}: ${error.message}`))));
    child.once('exit', (code, signal) => finish(() => reject(new Error(`${binary} exited (${signal ?? code}) before serving\n${stderr}`))));
  });
}

export async function startHost() {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}/`;
  const child = spawn(binary, ['--serve', String(port)], { stdio: ['ignore', 'pipe', 'pipe'] });
  try {
    await awaitLine(child, `Vessa Markdown preview: ${url}`);
  } catch (error) {
    child.kill('SIGKILL');
    throw error;
  }
  return {
    url,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const exited = once(child, 'exit');
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
      await exited;
      clearTimeout(timer);
    },
  };
}
