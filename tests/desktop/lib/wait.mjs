// Polling until the app or its page gets somewhere, with a deadline: the one
// way the desktop tests wait.
import { setTimeout as sleep } from 'node:timers/promises';

// Reads until `accept` takes the value, and returns it; the error names what
// was awaited and the last value read.
export async function waitFor(what, read, accept = Boolean, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; saw ${JSON.stringify(value)}`);
    await sleep(25);
  }
}

// Runs `script` in the page until it returns something other than null, and
// returns that: one round trip instead of one per poll.
export async function waitInPage(session, what, script, timeoutMs = 10000) {
  // Spliced in as source: the page's policy forbids evaluating strings.
  const found = await session.executeAsync(
    `const [timeoutMs, done] = arguments;
     const deadline = Date.now() + timeoutMs;
     const check = () => {
       const value = (() => { ${script} })();
       if (value !== null) done({ value });
       else if (Date.now() > deadline) done({ late: true });
       else setTimeout(check, 25);
     };
     check();`,
    [timeoutMs],
  );
  if (found.late) throw new Error(`timed out waiting for ${what}`);
  return found.value;
}
