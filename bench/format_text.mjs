// Size of the formatter package and the worker's time to format and to
// preview 384 KiB documents in Chromium.
// Run: node bench/format_text.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
//
// The package is loaded as the page loads it: fetched from the site's registry
// folder and started as a worker from a blob URL. Times are measured in the
// page, from posting the request to receiving the reply, so they include
// copying the text into the worker and the reply back. The first request of
// each kind warms the engine up and is shown apart; the median is of the rest.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, openPage } from '../tests/ui/support/browser.mjs';
import { startHost } from '../tests/ui/support/host.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const runs = 6;
const length = 384 * 1024;
const previewLimit = 24_000;

const catalog = JSON.parse(await readFile(path.join(repo, 'plugins/catalog.json'), 'utf8'));
const formatter = catalog.plugins.find((plugin) => plugin.id === 'format-text');
const bytes = (await readFile(path.join(repo, 'registry', formatter.file))).length;
console.log(`package ${formatter.file}: ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB of the 256 KiB allowed)`);

const host = await startHost();
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser.context, `${host.url}index.html`);
  const figures = await page.evaluate(async ([size, limit, count]) => {
    const text = await (await fetch('/registry/format-text-1.0.0.js')).text();
    const url = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
    const worker = new Worker(url, { name: 'format-text' });
    URL.revokeObjectURL(url);
    let next = 1;
    const ask = (extension, source, requestLimit) => new Promise((resolve) => {
      const id = next++;
      worker.onmessage = ({ data }) => { if (data.id === id) resolve(data); };
      worker.postMessage({ id, extension, source, limit: requestLimit });
    });
    const fill = (head, unit) => {
      const body = unit.repeat(Math.floor((size - head.length) / unit.length));
      return head + ' '.repeat(size - head.length - body.length) + body;
    };
    const documents = {
      json: fill('[', '{"id": 1, "name": "item", "tags": ["a", "b"], "ok": true},').replace(/,$/, ']'),
      yaml: fill('# items', '\n- id: 1\n  name: "item" # note\n  tags: [a, b]'),
      csv: fill('id,name,score', '\n1,"name, x",2.5'),
    };
    const results = [];
    for (const [extension, source] of Object.entries(documents)) {
      for (const requestLimit of [0, limit]) {
        const times = [];
        let reply;
        for (let run = 0; run < count; run += 1) {
          const started = performance.now();
          reply = await ask(extension, source, requestLimit);
          times.push(performance.now() - started);
        }
        results.push({ extension, length: source.length, requestLimit, times, error: reply.error, tokens: reply.tokens.length });
      }
    }
    worker.terminate();
    return results;
  }, [length, previewLimit, runs]);

  for (const { extension, length: chars, requestLimit, times, error, tokens } of figures) {
    const rest = times.slice(1).sort((a, b) => a - b);
    const median = rest[rest.length >> 1];
    const what = requestLimit ? `preview (limit ${requestLimit}, ${tokens} tokens)` : 'format';
    const outcome = error ? `  error: ${error}` : '';
    console.log(`${extension.padEnd(4)} ${chars} chars  ${what.padEnd(34)} first ${times[0].toFixed(0)} ms, median ${median.toFixed(0)} ms${outcome}`);
  }
} finally {
  await browser.close();
  await host.stop();
}
