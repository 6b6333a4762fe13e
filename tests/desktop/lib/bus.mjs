// A private D-Bus session bus for one test: apps that share it meet there as
// they would in a user's session, and no other app on the machine sees them.
import { spawn } from 'node:child_process';

export async function startBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--print-address', '--nofork'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  daemon.stderr.on('data', (chunk) => (log += chunk));
  const address = await new Promise((resolve, reject) => {
    let text = '';
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.split('\n')[0].trim());
    });
    daemon.once('exit', (code) => reject(new Error(`dbus-daemon exited (${code}): ${log}`)));
    daemon.once('error', reject);
  });
  const stop = () => daemon.kill();
  process.once('exit', stop);
  return {
    address,
    stop() {
      process.removeListener('exit', stop);
      stop();
    },
  };
}
