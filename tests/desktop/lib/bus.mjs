// A private D-Bus session bus for one test: apps that share it meet there as
// they would in a user's session, and no other app on the machine sees them.
// It starts no services: a desktop portal or accessibility bus activated here
// would come up without a display and keep callers waiting for minutes.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const config = (dir) => `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

export async function startBus() {
  const dir = mkdtempSync(join(tmpdir(), 'vessa-bus-'));
  writeFileSync(join(dir, 'bus.conf'), config(dir));
  const daemon = spawn('dbus-daemon', ['--config-file', join(dir, 'bus.conf'), '--print-address', '--nofork'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  daemon.stderr.on('data', (chunk) => (log += chunk));
  const stop = () => {
    daemon.kill();
    rmSync(dir, { recursive: true, force: true });
  };
  process.once('exit', stop);
  try {
    const address = await new Promise((resolve, reject) => {
      let text = '';
      daemon.stdout.on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(text.split('\n')[0].trim());
      });
      daemon.once('exit', (code) => reject(new Error(`dbus-daemon exited (${code}): ${log}`)));
      daemon.once('error', reject);
    });
    return {
      address,
      stop() {
        process.removeListener('exit', stop);
        stop();
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}
