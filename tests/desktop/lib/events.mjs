// Records the host's events inside the page so a test can count them.
import { setTimeout as sleep } from 'node:timers/promises';

const hostEvents = ['desktop-file-menu', 'desktop-close'];

export async function recordEvents(session) {
  const result = await session.executeAsync(
    `const [names, done] = arguments;
     if (window.__recorded) return done(true);
     window.__recorded = [];
     Promise.all(names.map((name) => VessaHost.listen(name, (message) => window.__recorded.push(message))))
       .then(() => done(true), (error) => done(String(error)));`,
    [hostEvents],
  );
  if (result !== true) throw new Error(`listen failed: ${result}`);
}

// Waits for at least `count` events, then a quiet spell so that duplicates
// would show; returns and clears everything recorded.
export async function takeEvents(session, count, { timeoutMs = 5000, quietMs = 400 } = {}) {
  const deadline = Date.now() + timeoutMs;
  const recorded = () => session.execute('return window.__recorded.length');
  while ((await recorded()) < count && Date.now() < deadline) await sleep(25);
  await sleep(quietMs);
  return session.execute('return window.__recorded.splice(0)');
}
