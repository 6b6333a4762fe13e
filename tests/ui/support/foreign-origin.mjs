// A second local origin (another port), serving a script, an image, JSON and
// a worker script, and remembering every request it gets.
import { once } from 'node:events';
import { createServer } from 'node:http';

const pixel = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

const resources = {
  '/probe.js': ['text/javascript', 'window.foreignScriptRan = true;'],
  '/pixel.png': ['image/png', pixel],
  '/data.json': ['application/json', '{"foreign":true}'],
  '/worker.js': ['text/javascript', 'postMessage("foreign worker");'],
};

export async function startForeignOrigin() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    const found = resources[request.url];
    if (!found) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': found[0], 'access-control-allow-origin': '*' }).end(found[1]);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    async close() {
      server.closeAllConnections();
      server.close();
      await once(server, 'close');
    },
  };
}
