// The writing surface's editors in the served page, driven with real keys.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useScratchPage } from './support/scratch.mjs';

// Runs in the page: mounts one editor at a time into a fixed scratch box,
// logging its callbacks; the previous one is destroyed first.
function installScratch() {
  window.mountScratch = (options) => {
    const parent = window.freshScratch();
    const log = { changes: [], cursor: [] };
    const handle = window.VessaWriting.mount(parent, {
      onChange: (text) => log.changes.push(text),
      onCursor: (trigger) => log.cursor.push(trigger),
      ...options,
    });
    window.scratch = { parent, log, handle, source: options.source };
  };
  window.scratchText = () => window.scratch.log.changes.at(-1) ?? window.scratch.source;
}

const scratch = useScratchPage({ className: 'writing-scratch', width: 600, height: 300 }, installScratch, {
  init: () => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.violations.push(event.effectiveDirective));
  },
});

// Mounts `marked` without its "|" and puts the cursor there.
async function mountAt(marked, options = {}) {
  const cursor = marked.indexOf('|');
  await scratch.page.evaluate(({ source, cursor, options }) => {
    window.mountScratch({ ...options, source });
    window.scratch.handle.replace(cursor, cursor, '', cursor);
  }, { source: marked.replace('|', ''), cursor, options });
}

// The editor's text with "|" at the cursor.
function marked() {
  return scratch.page.evaluate(() => {
    const text = window.scratchText();
    const at = window.scratch.handle.position();
    return `${text.slice(0, at)}|${text.slice(at)}`;
  });
}

const changes = () => scratch.page.evaluate(() => window.scratch.log.changes);

describe('mounting', () => {
  test('exposes a frozen module with the mount and the line classifiers', async () => {
    const shape = await scratch.page.evaluate(() => ({
      frozen: Object.isFrozen(window.VessaWriting),
      names: Object.keys(window.VessaWriting).sort(),
      marker: window.VessaWriting.highlightMarker('::: highlight rose'),
    }));
    assert.deepEqual(shape, {
      frozen: true,
      names: ['changeTable', 'createGrid', 'headingParts', 'highlightMarker', 'makeTable', 'measure', 'mount', 'quoteParts', 'tableParts'],
      marker: 'rose',
    });
  });

  test("applies the editor's own nonce-carrying style sheets", async () => {
    await mountAt('# 雾散之前|');
    const applied = await scratch.page.evaluate(() => {
      const style = (selector) => getComputedStyle(window.scratch.parent.querySelector(selector));
      const injected = [...document.querySelectorAll('style')];
      return {
        injected: injected.length > 0 && injected.every((node) => node.nonce === 'qx-palette'),
        editor: [style('.cm-editor').display, style('.cm-editor').flexDirection],
        wrapping: style('.cm-content').whiteSpace,
        violations: window.violations,
      };
    });
    assert.deepEqual(applied, { injected: true, editor: ['flex', 'column'], wrapping: 'break-spaces', violations: [] });
  });

  test('labels the editable element by kind', async () => {
    const attributes = async (textOnly) => {
      await mountAt('|', { textOnly });
      return scratch.page.evaluate(() => {
        const node = window.scratch.parent.querySelector('.cm-content');
        return [node.id, node.getAttribute('aria-label'), node.getAttribute('spellcheck'), node.contentEditable];
      });
    };
    assert.deepEqual(await attributes(false), ['', '写作编辑区', 'false', 'true']);
    assert.deepEqual(await attributes(true), ['source', '文本编辑区', 'false', 'true']);
  });

  test('reports each edit with the whole text and undoes it with the history keys', async () => {
    await mountAt('# 雾散之前\n\n清晨六点半。|');
    await scratch.page.keyboard.type('雾');
    await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await changes(), ['# 雾散之前\n\n清晨六点半。雾', '# 雾散之前\n\n清晨六点半。']);
  });
});

describe('remounting a saved editor', () => {
  // The text of the line at the scroller's top edge, and how far that edge is
  // into the line.
  const topLine = () => scratch.page.evaluate(() => {
    const scroller = window.scratch.parent.querySelector('.cm-scroller');
    const edge = scroller.getBoundingClientRect().top + 1;
    const line = [...scroller.querySelectorAll('.cm-line')].find((node) => {
      const box = node.getBoundingClientRect();
      return box.top <= edge && box.bottom > edge;
    });
    return line && { text: line.textContent, into: edge - line.getBoundingClientRect().top };
  });

  // The same line, its offset restored to within the pixel the scroller snaps to.
  function assertSameTop(actual, expected, message) {
    assert.equal(actual?.text, expected.text, message);
    assert.ok(Math.abs(actual.into - expected.into) < 1, `${message}: ${actual.into} px into the line, was ${expected.into}`);
  }

  const settle = () => scratch.page.evaluate(async () => {
    await new Promise(requestAnimationFrame);
    await new Promise(requestAnimationFrame);
  });

  function remountWith(source) {
    return scratch.page.evaluate((source) => {
      const saved = window.scratch.handle.destroy();
      window.scratch.handle = { destroy() {} };
      window.mountScratch({ source, previous: saved });
    }, source);
  }

  // Mounts `first`, types `typed`, scrolls, destroys; remounts with `source`.
  async function remount(first, typed, source, scrollTop = 120) {
    await mountAt(first);
    await scratch.page.keyboard.type(typed);
    // Typing scrolls the cursor into view in the next frame: let that happen
    // first, then scroll and let the editor draw the lines it scrolled to.
    await settle();
    await scratch.page.evaluate((scrollTop) => new Promise((resolve) => {
      const scroller = window.scratch.parent.querySelector('.cm-scroller');
      const from = scroller.scrollTop;
      scroller.addEventListener('scroll', resolve, { once: true });
      scroller.scrollTop = scrollTop;
      // A short text does not scroll at all.
      if (scroller.scrollTop === from) resolve();
    }), scrollTop);
    await settle();
    const before = await topLine();
    await remountWith(source);
    await settle();
    return { before, after: await topLine() };
  }

  // Wrapped lines of different heights, so estimates and measured heights differ.
  const lines = Array.from({ length: 200 }, (_, index) => `第 ${index + 1} 行${'，长句'.repeat((index * 7) % 40)}`).join('\n');

  test('the same text keeps selection, the line at the top and undo history', async () => {
    const { before, after } = await remount(`${lines}|`, '甲', `${lines}甲`, 3000);
    assert.ok(before.text.startsWith('第 '));
    assertSameTop(after, before, 'after the remount');
    assert.equal(await marked(), `${lines}甲|`);
    await scratch.page.evaluate(() => window.scratch.handle.focus());
    await scratch.page.keyboard.press('Control+z');
    await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await changes(), [lines], 'one undo step: the typing before the remount');
  });

  test('the line at the top stays put across repeated remounts and text changed above it', async () => {
    const { before, after } = await remount(`|${lines}`, '', lines, 5000);
    assertSameTop(after, before, 'after the first remount');
    // Once restored, the position is exact: nothing accumulates.
    for (let round = 2; round <= 4; round += 1) {
      await remountWith(lines);
      await settle();
      assert.deepEqual(await topLine(), after, `after remount ${round}`);
    }
    await remountWith(`新的一行\n${lines}`);
    await settle();
    assertSameTop(await topLine(), before, 'after a line was added above');
  });

  test('line endings are normalised before comparing', async () => {
    await remount('a\nb|', '', 'a\r\nb');
    await scratch.page.evaluate(() => window.scratch.handle.focus());
    await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await changes(), []);
  });

  test('a changed text arrives as one undoable change, with the selection mapped', async () => {
    await remount('前文|后文', '', '前文插入的字后文，尾');
    assert.equal(await marked(), '前文|插入的字后文，尾');
    await scratch.page.evaluate(() => window.scratch.handle.focus());
    await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await changes(), ['前文后文']);
  });

  test('a text sharing prefix and suffix changes only the middle', async () => {
    // "aaa" → "aa": the prefix takes two units, the suffix none; the cursor
    // after the last "a" stays at the end.
    await remount('aaa|', '', 'aa');
    assert.equal(await marked(), 'aa|');
    await scratch.page.evaluate(() => window.scratch.handle.focus());
    await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await changes(), ['aaa']);
  });
});

describe('handle operations', () => {
  test('selection and position describe the main range', async () => {
    await mountAt('一二三四|');
    await scratch.page.evaluate(() => window.scratch.handle.replace(1, 1, '', 3, 1));
    const range = await scratch.page.evaluate(() => [window.scratch.handle.selection(), window.scratch.handle.position()]);
    assert.deepEqual(range, [{ from: 1, to: 3, anchor: 3, head: 1, empty: false }, 1]);
  });

  test('replace inserts, selects and focuses', async () => {
    await mountAt('abc|');
    const result = await scratch.page.evaluate(() => {
      document.activeElement.blur();
      window.scratch.handle.replace(1, 2, 'XYZ');
      return { focused: document.activeElement === window.scratch.parent.querySelector('.cm-content'), selection: window.scratch.handle.selection() };
    });
    assert.deepEqual(result, { focused: true, selection: { from: 4, to: 4, anchor: 4, head: 4, empty: true } });
    assert.equal(await marked(), 'aXYZ|c');
  });

  test('replaceAll is one undo step of its own and keeps the cursor inside the new text', async () => {
    await mountAt('一二三四五六|');
    await scratch.page.keyboard.type('q');
    await scratch.page.evaluate(() => window.scratch.handle.replaceAll('甲乙'));
    assert.equal(await marked(), '甲乙|');
    await scratch.page.keyboard.type('r');
    for (let step = 0; step < 3; step += 1) await scratch.page.keyboard.press('Control+z');
    assert.deepEqual(await changes(), ['一二三四五六q', '甲乙', '甲乙r', '甲乙', '一二三四五六q', '一二三四五六']);
  });

  test('replaceAll keeps a cursor that still fits', async () => {
    await mountAt('ab|cdef');
    await scratch.page.evaluate(() => window.scratch.handle.replaceAll('wxyz\r\nv'));
    assert.equal(await marked(), 'wx|yz\nv');
  });

  test('replaceAll clamps the cursor to the normalised text', async () => {
    await mountAt('abcdefgh|');
    await scratch.page.evaluate(() => window.scratch.handle.replaceAll('a\r\nb\r\nc'));
    assert.equal(await marked(), 'a\nb\nc|');
  });
});

describe('revealing a line', () => {
  const source = Array.from({ length: 200 }, (_, index) => `line ${index + 1}`).join('\n');

  // Reveals `number` and reports where the view went.
  function reveal(number) {
    return scratch.page.evaluate(async (number) => {
      document.activeElement.blur();
      window.scratch.handle.revealLine(number);
      // The view scrolls in its next measure cycle.
      await new Promise(requestAnimationFrame);
      await new Promise(requestAnimationFrame);
      const scroller = window.scratch.parent.querySelector('.cm-scroller');
      const marks = [...scroller.querySelectorAll('.outline-target')];
      return {
        position: window.scratch.handle.position(),
        marked: marks.map((node) => node.textContent),
        offset: marks[0] && Math.round(marks[0].getBoundingClientRect().top - scroller.getBoundingClientRect().top),
        focused: scroller.contains(document.activeElement),
        top: scroller.scrollTop,
      };
    }, number);
  }

  const outlined = () => scratch.page.evaluate(() => [...window.scratch.parent.querySelectorAll('.outline-target')].map((node) => node.textContent));

  test('scrolls the line start to the top with a margin and marks it without focusing', async () => {
    await mountAt(`|${source}`);
    const { top, ...revealed } = await reveal(150);
    assert.ok(top > 0);
    assert.deepEqual(revealed, { position: source.indexOf('line 150') + 8, marked: ['line 150'], offset: 32, focused: false });
  });

  test('clamps out-of-range numbers to the first and last line', async () => {
    await mountAt(`|${source}`);
    const last = await reveal(9999);
    assert.deepEqual([last.position, last.marked], [source.length, ['line 200']]);
    const first = await reveal(0);
    assert.deepEqual([first.position, first.marked, first.top], [6, ['line 1'], 0]);
    assert.equal((await reveal(-3)).position, 6);
  });

  test('the mark stays through a refresh and goes at the next selection change or edit', async () => {
    await mountAt(`|${source}`);
    await reveal(5);
    await scratch.page.evaluate(() => window.scratch.handle.refresh());
    assert.deepEqual(await outlined(), ['line 5']);
    await scratch.page.evaluate(() => window.scratch.handle.focus());
    await scratch.page.keyboard.press('ArrowUp');
    assert.deepEqual(await outlined(), []);
    await reveal(7);
    await scratch.page.evaluate(() => window.scratch.handle.replace(0, 0, 'x', 0));
    assert.deepEqual(await outlined(), []);
  });
});

describe('token marks', () => {
  const source = '{"a": 1, "b": [true]}';
  const shown = () => scratch.page.evaluate(() => [...window.scratch.parent.querySelectorAll('.cm-content span[class]')]
    .map((node) => `${node.className}:${node.textContent}`));
  const show = (tokens) => scratch.page.evaluate((tokens) => window.scratch.handle.showTokens(tokens), tokens);

  test('marks the tokens that fit and drops the rest quietly', async () => {
    await mountAt(`|${source}`, { textOnly: true });
    await show([
      { index: 1, value: '"a"', role: 'code-key' },
      { index: 6, value: '1', role: 'code-number' },
      { index: 15, value: 'true', role: 'code-literal' },
      { index: 9, value: '"b"', role: 'Code-key' },
      { index: 9, value: '"b"', role: 'code-key x' },
      { index: 9, value: '"b"', role: 'wm-strong' },
      { index: 9, value: '"b"', role: ['code-key'] },
      { index: -1, value: '{', role: 'code-punctuation' },
      { index: 1.5, value: 'a', role: 'code-key' },
      { index: 20, value: ']}', role: 'code-punctuation' },
      { index: 20, value: '', role: 'code-punctuation' },
      { index: 20, value: '}', role: 'code-punctuation' },
    ]);
    assert.deepEqual(await shown(), ['code-key:"a"', 'code-number:1', 'code-literal:true', 'code-punctuation:}']);
  });

  test('a new list replaces the marks, a selection change keeps them, an edit clears them', async () => {
    await mountAt(`|${source}`, { textOnly: true });
    await show([{ index: 1, value: '"a"', role: 'code-key' }]);
    await show([{ index: 9, value: '"b"', role: 'code-key' }]);
    assert.deepEqual(await shown(), ['code-key:"b"']);
    await scratch.page.keyboard.press('ArrowRight');
    assert.deepEqual(await shown(), ['code-key:"b"']);
    await scratch.page.keyboard.type(' ');
    assert.deepEqual(await shown(), []);
  });

  test('the writing editor ignores them', async () => {
    await mountAt(`|${source}`);
    await show([{ index: 1, value: '"a"', role: 'code-key' }]);
    assert.deepEqual(await scratch.page.evaluate(() => window.scratch.parent.querySelectorAll('.code-key').length), 0);
  });
});

describe('slash commands', () => {
  test('onCursor reports the slash trigger after typing', async () => {
    const query24 = 'abcdefghijklmnopqrstuvwx';
    const cases = [
      ['', '/', true],
      ['', '／', true],
      ['文字 ', '/', true],
      ['文字\t', '/', true],
      ['文字\u3000', '/', true],
      ['首行\n', '/表格', true],
      ['', `/${query24}`, true],
      ['', `/${query24}y`, false],
      ['文字', '/', false],
      ['a', '/', false],
      ['', '/a/', false],
      ['', '/a ', false],
      ['/', '/', false],
    ];
    for (const [before, typed, expected] of cases) {
      await mountAt(`${before}|`);
      await scratch.page.keyboard.type(typed);
      const reported = await scratch.page.evaluate(() => window.scratch.log.cursor.at(-1));
      assert.equal(reported, expected, `${JSON.stringify(before)} + ${JSON.stringify(typed)}`);
    }
  });

  test('onCursor follows selection changes too', async () => {
    await mountAt('/表格 后|');
    await scratch.page.keyboard.press('ArrowLeft');
    await scratch.page.keyboard.press('ArrowLeft');
    await scratch.page.keyboard.press('Shift+ArrowLeft');
    assert.deepEqual(await scratch.page.evaluate(() => window.scratch.log.cursor.slice(-2)), [true, false]);
  });

  test('slashQuery describes the query at the cursor, or none in code', async () => {
    const cases = [
      ['/|', { from: 0, to: 1, needsBreak: false, query: '' }],
      ['段落 /表格|', { from: 3, to: 6, needsBreak: true, query: '表格' }],
      ['首行\n／图|', { from: 3, to: 5, needsBreak: false, query: '图' }],
      ['`码` /引|', { from: 4, to: 6, needsBreak: true, query: '引' }],
      ['`a /b|`', null],
      ['```\n/x|\n```', null],
      ['~~~\n/x|', null],
      ['    /x|', null],
      ['a/b|', null],
    ];
    for (const [text, expected] of cases) {
      await mountAt(text);
      const query = await scratch.page.evaluate(() => window.scratch.handle.slashQuery());
      if (query) {
        assert.ok(['left', 'top', 'bottom'].every((side) => Number.isFinite(query.rect[side])), text);
        delete query.rect;
      }
      assert.deepEqual(query, expected, text);
    }
  });

  test('slashQuery is none with a selection or without focus', async () => {
    await mountAt('/表格|');
    await scratch.page.evaluate(() => window.scratch.handle.replace(0, 0, '', 1, 3));
    assert.equal(await scratch.page.evaluate(() => window.scratch.handle.slashQuery()), null);
    await scratch.page.evaluate(() => window.scratch.handle.replace(0, 0, '', 3));
    assert.notEqual(await scratch.page.evaluate(() => window.scratch.handle.slashQuery()), null);
    await scratch.page.evaluate(() => document.activeElement.blur());
    assert.equal(await scratch.page.evaluate(() => window.scratch.handle.slashQuery()), null);
  });

  test('slashQuery is none while an input method composes', async () => {
    const session = await scratch.page.context().newCDPSession(scratch.page);
    await mountAt('/|');
    await session.send('Input.imeSetComposition', { text: 'biao', selectionStart: 4, selectionEnd: 4 });
    const composing = await scratch.page.evaluate(() => window.scratch.handle.slashQuery());
    await session.send('Input.insertText', { text: '表' });
    const committed = await scratch.page.evaluate(() => window.scratch.handle.slashQuery());
    await session.detach();
    assert.equal(composing, null);
    assert.equal(committed?.query, '表');
    assert.equal(await scratch.page.evaluate(() => window.scratchText()), '/表');
  });
});

describe('Enter continues Markdown', () => {
  const cases = [
    ['- item|', '- item\n- |'],
    ['* a|', '* a\n* |'],
    ['- a\n  + b|', '- a\n  + b\n  + |'],
    ['3. item|', '3. item\n4. |'],
    ['9. a|', '9. a\n10. |'],
    ['007. a|', '007. a\n8. |'],
    ['3) a|', '3) a\n4) |'],
    ['- [x] done|', '- [x] done\n- [ ] |'],
    ['1.\t[X]\tdone|', '1.\t[X]\tdone\n2. [ ] |'],
    ['- a\n- |', '- a\n|'],
    ['- a\n- [ ] |', '- a\n|'],
    ['1. a\n   1. |', '1. a\n2. |'],
    ['1. a\n   - b\n   - |', '1. a\n   - b\n2. |'],
    ['- a\n  more|', '- a\n  more\n|'],
    ['> text|', '> text\n> |'],
    ['> > deep|', '> > deep\n> > |'],
    ['> a\n> > |', '> a\n> |'],
    ['> a\n> |', '> a\n|'],
    ['> - a|', '> - a\n> |'],
    ['::: highlight\n  text|\n:::', '::: highlight\n  text\n|\n:::'],
    ['::: highlight\n- a|\n:::', '::: highlight\n- a\n|\n:::'],
    ['::: highlight\ntext\n|\n:::', '::: highlight\ntext\n:::\n|'],
    ['::: highlight\ntext\n|\n:::\n后文', '::: highlight\ntext\n:::\n|\n后文'],
    ['::: highlight\ntext\n|', '::: highlight\ntext\n:::\n|'],
    ['::: highlight\n|\ntext\n:::', '::: highlight\n\n|\ntext\n:::'],
    ['::: highlight|\ntext\n:::', '::: highlight\n|\ntext\n:::'],
    ['::: highlight\ntext\n:::|', '::: highlight\ntext\n:::\n|'],
    ['```\n- a|\n```', '```\n- a\n|\n```'],
    ['    > a|', '    > a\n|'],
    ['- it|em', '- it\n|em'],
    ['plain|', 'plain\n|'],
  ];
  for (const [start, expected] of cases) {
    test(JSON.stringify(start), async () => {
      await mountAt(start);
      await scratch.page.keyboard.press('Enter');
      assert.equal(await marked(), expected);
    });
  }

  test('a selection gets the default Enter', async () => {
    await mountAt('- item|');
    await scratch.page.keyboard.press('Shift+ArrowLeft');
    await scratch.page.keyboard.press('Enter');
    assert.equal(await marked(), '- ite\n|');
  });

  test('the text-only editor does not continue lists', async () => {
    await mountAt('- item|', { textOnly: true });
    await scratch.page.keyboard.press('Enter');
    assert.equal(await marked(), '- item\n|');
  });

  test('one undo takes back a continuation', async () => {
    await mountAt('- item|');
    await scratch.page.keyboard.press('Enter');
    await scratch.page.keyboard.press('Control+z');
    assert.equal(await marked(), '- item|');
  });
});

describe('destroying', () => {
  test('removes the editor and hands back its state and scroll offset', async () => {
    await mountAt('# 雾散之前|');
    const saved = await scratch.page.evaluate(() => {
      const record = window.scratch.handle.destroy();
      window.scratch.handle = { destroy() {} };
      return { doc: record.state.doc.toString(), top: record.top, left: window.scratch.parent.children.length };
    });
    assert.deepEqual(saved, { doc: '# 雾散之前', top: 0, left: 0 });
    assert.deepEqual(scratch.problems, []);
  });
});
