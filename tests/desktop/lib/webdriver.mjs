// Minimal W3C WebDriver client for WebKitWebDriver, over plain fetch.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

export class WebDriverError extends Error {
  constructor(error, message) {
    super(`${error}: ${message}`);
    this.error = error;
  }
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (!response.ok) throw new WebDriverError(value?.error ?? response.status, value?.message ?? '');
  return value;
}

// Starts WebKitWebDriver with `env` (the browser it launches inherits it).
export async function startDriver(env) {
  const port = await freePort();
  const driver = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  driver.stderr.on('data', (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  for (let attempt = 0; ; attempt++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${log}`);
    try {
      await request(base, 'GET', '/status');
      break;
    } catch (error) {
      if (attempt > 100) throw error;
      await sleep(50);
    }
  }
  return {
    async newSession(capabilities) {
      const { sessionId } = await request(base, 'POST', '/session', { capabilities });
      return new Session(base, sessionId);
    },
    stop() {
      driver.kill();
    },
  };
}

export class Session {
  constructor(base, id) {
    this.prefix = `${base}/session/${id}`;
  }

  call(method, path, body) {
    return request(this.prefix, method, path, body);
  }

  // `script` is a function body; `arguments` holds `args`.
  execute(script, args = []) {
    return this.call('POST', '/execute/sync', { script, args });
  }

  // As execute, with a callback as the last argument that ends the script.
  executeAsync(script, args = []) {
    return this.call('POST', '/execute/async', { script, args });
  }

  // The id of the first element that matches the CSS `selector`.
  async findElement(selector) {
    const found = await this.call('POST', '/element', { using: 'css selector', value: selector });
    return Object.values(found)[0];
  }

  // On a file input, `text` is the path of the file to choose: the driver
  // answers the page's file chooser itself and shows none.
  sendKeys(element, text) {
    return this.call('POST', `/element/${element}/value`, { text });
  }

  setScriptTimeout(ms) {
    return this.call('POST', '/timeouts', { script: ms });
  }

  url() {
    return this.call('GET', '/url');
  }

  windowHandles() {
    return this.call('GET', '/window/handles');
  }

  windowRect() {
    return this.call('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.call('POST', '/window/rect', rect);
  }

  switchToFrame(index) {
    return this.call('POST', '/frame', { id: index });
  }

  switchToParentFrame() {
    return this.call('POST', '/frame/parent', {});
  }

  async delete() {
    await this.call('DELETE', '').catch(() => {});
  }
}
