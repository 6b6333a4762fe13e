// The published formatter package, run as the page runs it: fetched from the
// site's registry folder and started as a worker from a blob URL.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startHost } from './support/host.mjs';

const longest = 393_216;
const previewLimit = 24_000;

function startFormatter() {
  return (async () => {
    const text = await (await fetch('/registry/format-text-1.0.0.js')).text();
    const url = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
    const worker = new Worker(url, { name: 'format-text' });
    URL.revokeObjectURL(url);
    const waiting = new Map();
    let next = 1;
    worker.onmessage = ({ data }) => {
      waiting.get(data.id)?.(data);
      waiting.delete(data.id);
    };
    worker.onerror = (event) => { window.workerFailure = event.message ?? 'worker error'; };
    window.askFormatter = (extension, source, limit) => new Promise((resolve) => {
      const id = next++;
      waiting.set(id, resolve);
      worker.postMessage({ id, extension, source, limit });
    });
  })();
}

// What every preview reply must satisfy, whatever the input.
function assertPreview(reply, source, limit) {
  assert.ok(reply.text.length <= limit, `text of ${reply.text.length} characters exceeds ${limit}`);
  assert.ok(source.startsWith(reply.text), 'preview text is a prefix of the source');
  assert.equal(reply.truncated, reply.text.length < source.length);
  let end = 0;
  for (const token of reply.tokens) {
    assert.match(token.role, /^code-[a-z-]+$/);
    assert.ok(token.index >= end, `token at ${token.index} overlaps the one ending at ${end}`);
    assert.ok(token.value.length > 0);
    assert.equal(reply.text.slice(token.index, token.index + token.value.length), token.value);
    end = token.index + token.value.length;
  }
  assert.ok(end <= reply.text.length);
}

const roleOf = (reply, value) => reply.tokens.find((token) => token.value === value)?.role;

// [extension, source, formatted text]
const formats = [
  ['json', '{"b":[1,2.50,{}],"a":{"c":null, "d":"\\u00e9x"},"e":[], "n": 12345678901234567890}',
    '{\n  "b": [\n    1,\n    2.50,\n    {}\n  ],\n  "a": {\n    "c": null,\n    "d": "\\u00e9x"\n  },\n  "e": [],\n  "n": 12345678901234567890\n}\n'],
  ['json', '\r\n  "text"  \r\n', '"text"\n'],
  ['jsonl', '{ "a": 1,\t"b": [true, false] }\n\n  [1, 2]  \r\n"x"', '{"a":1,"b":[true,false]}\n[1,2]\n"x"\n'],
  ['ndjson', '{"a": {"b": {}}}\n', '{"a":{"b":{}}}\n'],
  ['yaml', '# settings\nname:    demo   # inline\nlist:\n    - 1\n    - [a,   "b"]\n', '# settings\nname: demo # inline\nlist:\n  - 1\n  - [a, "b"]\n'],
  ['yml', 'a: 1\n---\nb: &x {c: 2}\nd: *x\n', 'a: 1\n---\nb: &x {c: 2}\nd: *x\n'],
  ['csv', 'name,"note"\r\n"Ann","said ""hi"", twice"\r\nBob,"plain"\r\n,\r\n', 'name,note\nAnn,"said ""hi"", twice"\nBob,plain\n,\n'],
  ['csv', 'a,"line\nbreak"', 'a,"line\nbreak"\n'],
  ['tsv', 'a\t"b"\n"x\ty"\tz,w\n', 'a\tb\n"x\ty"\tz,w\n'],
];

// [extension, source, where the first problem is]
const faults = [
  ['json', '', '第 1 行，第 1 列'],
  ['json', '{"a": 1,}', '第 1 行，第 9 列'],
  ['json', '{\n  "a" 1\n}', '第 2 行，第 7 列'],
  ['json', '[1, 2', '第 1 行，第 6 列'],
  ['json', "{'a': 1}", '第 1 行，第 2 列'],
  ['json', '[01]', '第 1 行，第 2 列'],
  ['json', '["a\\x"]', '第 1 行，第 4 列'],
  ['json', '{"a": 1} {"b": 2}', '第 1 行，第 10 列'],
  ['jsonl', '{"a": 1}\n{"b": 2\n', '第 2 行，第 8 列'],
  ['ndjson', '[1]\n\n{"a": tru}', '第 3 行，第 7 列'],
  ['yaml', 'a: 1\n b: 2\n', '第 1 行，第 4 列'],
  ['yml', 'list: [1, 2\nnext: 3\n', '第 2 行'],
  ['csv', 'a,b\n1,"open\n', '第 2 行，第 3 列'],
  ['csv', 'a,b\n"x"y,2\n', '第 2 行，第 4 列'],
  ['tsv', 'a\tb\nsay "hi"\t2\n', '第 2 行，第 5 列'],
];

describe('format-text worker', () => {
  let host;
  let browser;
  let page;
  let problems;
  const ask = (extension, source, limit) => page.evaluate(([e, s, l]) => window.askFormatter(e, s, l), [extension, source, limit]);

  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    ({ page, problems } = await openPage(browser.context, `${host.url}index.html`));
    await page.evaluate(startFormatter);
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  test('formats every extension, and formatting again changes nothing', async () => {
    for (const [extension, source, expected] of formats) {
      const reply = await ask(extension, source, 0);
      assert.equal(reply.error, null, `${extension}: ${JSON.stringify(source)}`);
      assert.equal(reply.text, expected, `${extension}: ${JSON.stringify(source)}`);
      assert.equal((await ask(extension, reply.text, 0)).text, expected, `${extension} again`);
    }
  });

  test('reports the line and column of the first problem, for formatting and previews alike', async () => {
    for (const [extension, source, where] of faults) {
      const formatted = await ask(extension, source, 0);
      assert.ok(formatted.error?.startsWith(where), `${extension} ${JSON.stringify(source)}: ${formatted.error}`);
      assert.equal(formatted.text, source, 'a failed format hands back the source unchanged');
      const preview = await ask(extension, source, previewLimit);
      assert.equal(preview.error, formatted.error);
      assertPreview(preview, source, previewLimit);
    }
  });

  test('previews the source with tokens for keys, comments, values and delimiters', async () => {
    const cases = [
      ['json', '{"key": "value", "n": -1.5e3, "ok": true}', { '"key"': 'code-key', '"value"': 'code-string', '-1.5e3': 'code-number', true: 'code-literal', '{': 'code-punctuation' }],
      ['yaml', '# note\nkey: value\ncount: 3\n"quoted": no\nbody: |\n  text\n', { '# note': 'code-comment', key: 'code-key', '"quoted"': 'code-key', 3: 'code-number', value: 'code-string', '|': 'code-punctuation', '  text\n': 'code-string' }],
      ['csv', 'id,name\n7,"Ann"\n', { id: 'code-key', ',': 'code-delimiter', 7: 'code-number', '"Ann"': 'code-string' }],
      ['tsv', 'id\tname\n7\tx\n', { id: 'code-key', '\t': 'code-delimiter', 7: 'code-number' }],
    ];
    for (const [extension, source, roles] of cases) {
      const reply = await ask(extension, source, previewLimit);
      assert.equal(reply.error, null);
      assert.equal(reply.text, source);
      assertPreview(reply, source, previewLimit);
      for (const [value, role] of Object.entries(roles)) assert.equal(roleOf(reply, value), role, `${extension} ${value}`);
    }
  });

  test('cuts previews at the limit, never inside a token or a surrogate pair', async () => {
    const sources = {
      json: JSON.stringify({ items: Array.from({ length: 200 }, (_, index) => ({ name: `item ${index}`, size: index })) }),
      jsonl: Array.from({ length: 200 }, (_, index) => `{"n": ${index}, "s": "x"}`).join('\n'),
      yaml: Array.from({ length: 200 }, (_, index) => `key${index}: value ${index} # c\n`).join(''),
      csv: `a,b\n${Array.from({ length: 200 }, (_, index) => `${index},"q ${index}"`).join('\n')}`,
      tsv: `a\tb\n${Array.from({ length: 200 }, (_, index) => `${index}\tv`).join('\n')}`,
    };
    for (const [extension, source] of Object.entries(sources)) {
      for (const limit of [1, 7, 100, 333]) {
        const reply = await ask(extension, source, limit);
        assert.equal(reply.text, source.slice(0, limit), `${extension} ${limit}`);
        assert.equal(reply.truncated, true);
        assertPreview(reply, source, limit);
      }
    }
    const emoji = await ask('json', '"😀😀"', 2);
    assert.equal(emoji.text, '"');
    assertPreview(emoji, '"😀😀"', 2);
  });

  test('answers unknown extensions and missing text with an error', async () => {
    assert.match((await ask('md', '# x', 0)).error, /md/);
    const reply = await page.evaluate(() => window.askFormatter('json', undefined, 0));
    assert.ok(reply.error);
  });

  test('answers sources of the longest allowed length, deep nesting included, within the time limit', async () => {
    const timings = await page.evaluate(async ([length, limit]) => {
      // Spaces after the head make up the exact length.
      const fill = (head, unit, tail = '') => {
        const body = unit.repeat(Math.floor((length - head.length - tail.length) / unit.length));
        return head + ' '.repeat(length - head.length - tail.length - body.length) + body + tail;
      };
      const sources = {
        json: fill('[', '{"id": 1, "name": "item", "tags": ["a", "b"], "ok": true},', 'null]'),
        yaml: fill('# items', '\n- id: 1\n  name: "item" # note\n  tags: [a, b]'),
        csv: fill('id,name,score', '\n1,"name, x",2.5'),
        deepJson: `${'['.repeat(length / 2)}${']'.repeat(length / 2)}`,
        deepYaml: `${'['.repeat(length / 2)}${']'.repeat(length / 2)}`,
      };
      const results = [];
      for (const [name, source] of Object.entries(sources)) {
        const extension = name.startsWith('deep') ? name.slice(4).toLowerCase() : name;
        for (const requestLimit of [0, limit]) {
          const started = performance.now();
          const reply = await window.askFormatter(extension, source, requestLimit);
          results.push({ name, length: source.length, limit: requestLimit, ms: performance.now() - started,
            error: reply.error, textLength: reply.text.length, truncated: reply.truncated });
        }
      }
      return results;
    }, [longest, previewLimit]);
    for (const result of timings) {
      assert.equal(result.length, longest);
      assert.ok(result.ms < 7_000, `${result.name} (limit ${result.limit}) took ${Math.round(result.ms)} ms`);
      if (result.limit > 0) {
        assert.equal(result.textLength, previewLimit);
        assert.equal(result.truncated, true);
      }
      if (!result.name.startsWith('deep')) assert.equal(result.error, null, result.name);
      else if (result.limit === 0) assert.ok(result.error, `${result.name} cannot be formatted`);
    }
  });

  test('formats YAML nested to the deepest level it accepts', async () => {
    const depth = 256;
    const source = Array.from({ length: depth }, (_, level) => `${'  '.repeat(level)}k${level}:`).join('\n') + ' 1\n';
    const reply = await ask('yaml', source, 0);
    assert.equal(reply.error, null);
    assert.equal(reply.text, source);
    assert.match((await ask('yaml', `${'['.repeat(depth + 1)}${']'.repeat(depth + 1)}`, 0)).error, /嵌套超过 256 层/);
  });

  test('ran without worker failures or page errors', async () => {
    assert.equal(await page.evaluate(() => window.workerFailure ?? null), null);
    assert.deepEqual(problems, []);
  });
});
