// Local catalog endpoints on 127.0.0.1 for the host's formatter download
// (VESSA_REGISTRY_URL): one that serves a folder, one that never answers.
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer } from 'node:net';
import { basename, join } from 'node:path';

// Serves the files directly inside `folder` under /registry/ and remembers
// the path of every request.
export async function startCatalog(folder) {
  const requests = [];
  const server = createHttpServer((request, response) => {
    requests.push(request.url);
    const name = decodeURIComponent(request.url.slice('/registry/'.length));
    let body;
    try {
      if (!request.url.startsWith('/registry/') || name !== basename(name)) throw new Error('outside the folder');
      body = readFileSync(join(folder, name));
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/javascript' }).end(body);
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  return {
    url: `http://127.0.0.1:${server.address().port}/registry/`,
    requests,
    stop: () => {
      server.closeAllConnections();
      server.close();
    },
  };
}

// Takes the connection and never answers.
export async function startStalledCatalog() {
  const sockets = [];
  let connected;
  const firstConnection = new Promise((resolve) => (connected = resolve));
  const server = createServer((socket) => {
    sockets.push(socket);
    connected();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/registry/`,
    firstConnection,
    stop: () => {
      for (const socket of sockets) socket.destroy();
      server.close();
    },
  };
}
