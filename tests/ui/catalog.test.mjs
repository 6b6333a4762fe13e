// The plugin catalog: one source, the published package it describes, and the
// page's copy of it.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { describe, test } from 'node:test';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const catalogText = await readFile(path.join(repo, 'plugins/catalog.json'), 'utf8');
const catalog = JSON.parse(catalogText);

describe('plugin catalog', () => {
  test('lists the formatter and the two exporters, pretty-printed, each entry starting with its id', () => {
    assert.equal(catalogText, `${JSON.stringify(catalog, null, 2)}\n`);
    assert.equal(catalog.schema, 1);
    assert.deepEqual(catalog.plugins.map((plugin) => plugin.id), ['format-text', 'pdf', 'docx']);
    for (const plugin of catalog.plugins) assert.equal(Object.keys(plugin)[0], 'id');
    assert.deepEqual(Object.keys(catalog.plugins[0]), ['id', 'kind', 'label', 'category', 'detail', 'extensions', 'formats',
      'version', 'author', 'remote', 'sha256', 'file', 'bytes']);
    assert.deepEqual(catalog.plugins[0].extensions, ['json', 'jsonl', 'ndjson', 'yaml', 'yml', 'csv', 'tsv']);
  });

  test('describes the committed package: size, digest, size limit and UTF-8', async () => {
    const formatter = catalog.plugins.find((plugin) => plugin.remote);
    const bytes = await readFile(path.join(repo, 'registry', formatter.file));
    assert.equal(bytes.length, formatter.bytes);
    assert.ok(bytes.length <= 262_144, `${bytes.length} bytes`);
    assert.match(formatter.sha256, /^[0-9a-f]{64}$/);
    assert.equal(createHash('sha256').update(bytes).digest('hex'), formatter.sha256);
    assert.doesNotThrow(() => new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  });

  test('is the page global of the built plugin-catalog.js, frozen all the way down', async () => {
    const script = await readFile(path.join(repo, 'assets-dist/plugin-catalog.js'), 'utf8');
    const window = {};
    vm.runInNewContext(script, { window });
    const built = window.VessaPluginCatalog;
    // As text, so that key order counts too.
    assert.equal(JSON.stringify(built), JSON.stringify(catalog.plugins));
    const unfrozen = [];
    const visit = (value, where) => {
      if (!value || typeof value !== 'object') return;
      if (!Object.isFrozen(value)) unfrozen.push(where);
      for (const [key, inner] of Object.entries(value)) visit(inner, `${where}.${key}`);
    };
    visit(built, 'catalog');
    assert.deepEqual(unfrozen, []);
  });
});
