// A web site of another origin that counts what reaches it.
import { createServer } from 'node:http';

export async function startForeignSite() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.setHeader('access-control-allow-origin', '*');
    response.end(request.url.endsWith('.js') ? 'window.__foreign = true;' : '<p>foreign</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    requests,
    // The engine may hold an idle connection open without sending anything.
    stop: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}
