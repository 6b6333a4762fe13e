// Builds the interface into assets-dist/: exactly the files the host compiles
// in and serves, byte for byte the same on every run.
import { build } from 'esbuild';
import { copyFile, mkdir, readdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { licenseNotice } from './tools/licenses.mjs';

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
// VESSA_ASSETS_OUT builds elsewhere, so several builds can run side by side.
const outdir = path.resolve(root, process.env.VESSA_ASSETS_OUT ?? 'assets-dist');

// Served file (without extension) → its entry under ui/.
const entries = {
  style: 'style.css',
  'plugin-catalog': 'plugin-catalog/main.js',
  plugins: 'plugins/main.js',
  'writing/bundle': 'writing/main.js',
  desktop: 'desktop/main.js',
  media: 'media/main.js',
  app: 'app/main.js',
  'export/content': 'export/content/main.js',
  'export/docx': 'export/docx/main.js',
  'export/pdf': 'export/pdf/main.js',
};

const served = [
  'index.html', 'style.css', 'app.js', 'desktop.js', 'media.js', 'plugins.js', 'plugin-catalog.js',
  'export/content.js', 'export/docx.js', 'export/pdf.js', 'writing/bundle.js', 'writing/LICENSES.txt',
];

async function listFiles(dir, prefix = '') {
  const found = [];
  for (const entry of await readdir(dir, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) found.push(...(await listFiles(path.join(dir, entry.name), `${name}/`)));
    else found.push(name);
  }
  return found;
}

await rm(outdir, { recursive: true, force: true });
await mkdir(outdir, { recursive: true });

const result = await build({
  absWorkingDir: root,
  entryPoints: Object.entries(entries).map(([out, entry]) => ({ in: `ui/${entry}`, out })),
  outdir,
  bundle: true,
  // Deferred classic scripts, so no module syntax.
  format: 'iife',
  target: ['chrome120', 'safari17'],
  minify: true,
  sourcemap: false,
  // License texts go to writing/LICENSES.txt instead.
  legalComments: 'none',
  metafile: true,
  logLevel: 'warning',
});

await copyFile(path.join(root, 'ui/index.html'), path.join(outdir, 'index.html'));
const bundleInputs = Object.entries(result.metafile.outputs[path.relative(root, path.join(outdir, 'writing/bundle.js'))].inputs)
  .filter(([, { bytesInOutput }]) => bytesInOutput > 0)
  .map(([input]) => input);
await writeFile(path.join(outdir, 'writing/LICENSES.txt'), await licenseNotice(root, bundleInputs));

const produced = (await listFiles(outdir)).sort();
if (produced.join('\n') !== [...served].sort().join('\n')) {
  throw new Error(`assets-dist holds ${produced.join(', ')}; expected ${served.join(', ')}`);
}
