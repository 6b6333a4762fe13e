// A private X server for one test process, on a display number Xvfb picks itself.
import { spawn } from 'node:child_process';

// -noreset: by default the server resets once its last client has gone, and
// refuses connections meanwhile; a test that looks at the screen right after
// the app exits would find no display.
export async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let log = '';
  server.stderr.on('data', (chunk) => (log += chunk));
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.once('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${log}`)));
    server.once('error', reject);
  });
  return {
    name: `:${number}`,
    stop() {
      server.kill();
    },
  };
}
