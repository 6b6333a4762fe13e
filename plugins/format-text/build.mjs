// Builds the formatter package into registry/ and records its size and digest
// in plugins/catalog.json. The same lockfile gives the same bytes.
import { createHash } from 'node:crypto';
import { readFile, rename, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const catalogPath = path.join(root, 'plugins/catalog.json');
const sizeLimit = 262_144;

async function replaceFile(file, data) {
  const temporary = `${file}.tmp-${process.pid}`;
  await writeFile(temporary, data);
  await rename(temporary, file);
}

const catalogText = await readFile(catalogPath, 'utf8');
const entry = JSON.parse(catalogText).plugins.find((plugin) => plugin.id === 'format-text');
const license = (await readFile(path.join(root, 'node_modules/yaml/LICENSE'), 'utf8')).trim();

const result = await build({
  absWorkingDir: root,
  entryPoints: ['plugins/format-text/main.js'],
  bundle: true,
  // A classic worker script: no module syntax.
  format: 'iife',
  target: ['chrome120', 'safari17'],
  minify: true,
  charset: 'utf8',
  legalComments: 'none',
  banner: { js: `/* format-text ${entry.version}. Includes yaml:\n${license}\n*/` },
  write: false,
  logLevel: 'warning',
});
const bytes = Buffer.from(result.outputFiles[0].contents);
if (bytes.length > sizeLimit) throw new Error(`format-text is ${bytes.length} bytes; the limit is ${sizeLimit}`);
new TextDecoder('utf-8', { fatal: true }).decode(bytes);

const sha256 = createHash('sha256').update(bytes).digest('hex');
const rewrite = (text, pattern, value) => {
  const matches = text.match(new RegExp(pattern.source, 'g')) ?? [];
  if (matches.length !== 1) throw new Error(`plugins/catalog.json must hold exactly one ${pattern.source}`);
  return text.replace(pattern, value);
};
let updated = rewrite(catalogText, /"sha256": "[0-9a-f]*"/, `"sha256": "${sha256}"`);
updated = rewrite(updated, /"bytes": [0-9]+/, `"bytes": ${bytes.length}`);

await replaceFile(path.join(root, 'registry', entry.file), bytes);
await replaceFile(catalogPath, updated);
console.log(`registry/${entry.file}: ${bytes.length} bytes, sha256 ${sha256}`);
