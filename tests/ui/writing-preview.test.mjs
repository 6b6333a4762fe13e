// The writing editor's live preview in the served page: what each line shows
// with the cursor inside or outside its syntax, attachments, focus loss,
// input-method composition and the theme's colours.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { useScratchPage } from './support/scratch.mjs';

// Runs in the page: mounts one writing editor at a time into a fixed scratch
// box, and reads back what its lines show.
function installScratch() {
  window.mountScratch = (source, media) => {
    const parent = window.freshScratch();
    const log = { changes: [], cursor: 0 };
    const handle = window.VessaWriting.mount(parent, {
      source,
      media,
      onChange: (text) => log.changes.push(text),
      onCursor: () => { log.cursor += 1; },
    });
    window.scratch = { parent, handle, log, source, media };
  };
  window.scratchText = () => window.scratch.log.changes.at(-1) ?? window.scratch.source;

  // Marks become tags, widgets a bracketed word, hidden syntax nothing.
  const tags = {
    'wm-strong': 'b', 'wm-italic': 'i', 'wm-strike': 's', 'wm-inline-code': 'code', 'wm-link': 'a', 'wm-syntax': 'syn',
  };
  const shown = (node) => [...node.childNodes].map((child) => {
    if (child.nodeType === Node.TEXT_NODE) return child.textContent;
    if (child.classList.contains('wm-bullet')) return '•';
    if (child.matches('img.wm-media')) return `[image ${child.alt}]`;
    if (child.matches('audio.wm-media')) return `[audio ${child.getAttribute('aria-label')}]`;
    const tag = tags[[...child.classList].find((name) => tags[name])];
    return tag ? `<${tag}>${shown(child)}</${tag}>` : shown(child);
  }).join('');
  window.scratchLines = () => [...window.scratch.parent.querySelectorAll('.cm-line')].map((line) => {
    const classes = [...line.classList].filter((name) => name !== 'cm-line');
    const level = line.dataset.headingLevel ? ` [${line.dataset.headingLevel}]` : '';
    return classes.length ? `${classes.join(' ')}${level} | ${shown(line)}` : shown(line);
  });
}

const scratch = useScratchPage({ className: 'preview-scratch', width: 640, height: 480 }, installScratch);

// Mounts `marked` without its "|", focuses the editor and puts the cursor
// there. Before any edit or cursor move, only the update for the focus change
// reports the cursor; waiting for it keeps a later blur from racing it.
async function mountAt(marked, media = null) {
  await scratch.page.evaluate(({ source, media }) => {
    window.mountScratch(source, new Map(media ?? []));
    window.scratch.handle.focus();
  }, { source: marked.replace('|', ''), media });
  await scratch.page.waitForFunction(() => window.scratch.log.cursor > 0);
  await scratch.page.evaluate((cursor) => window.scratch.handle.replace(cursor, cursor, '', cursor), marked.indexOf('|'));
}

const lines = () => scratch.page.evaluate(() => window.scratchLines());

describe('decorations', () => {
  const cases = [
    ['cursor inside a heading hides its mark and labels the line', '# 标|题', [
      'wm-heading wm-heading-1 wm-active-heading [H1] | 标题',
    ]],
    ['cursor on a heading mark shows it dimmed', '|## 标题', [
      'wm-heading wm-heading-2 wm-active-heading [H2] | <syn>## </syn>标题',
    ]],
    ['a heading away from the cursor has no label', '### 标题\n\n正文|', [
      'wm-heading wm-heading-3 [H3] | 标题', '', '正文',
    ]],
    ['both lines of a setext heading are the heading, the underline hidden', '标题\n===\n\n|', [
      'wm-heading wm-heading-1 [H1] | 标题', 'wm-heading wm-heading-1 [H1] | ', '', '',
    ]],
    ['"#" glued to Latin text and seven marks stay text', '#hashtag\n\n####### x\n\n|', [
      '#hashtag', '', '####### x', '', '',
    ]],
    ['"#" glued to Han text and "＃" make headings with the mark hidden', '#标题\n\n＃标题\n\n|', [
      'wm-heading wm-heading-1 [H1] | 标题', '', 'wm-heading wm-heading-1 [H1] | 标题', '', '',
    ]],
    ['full-width and CJK quote marks quote with the mark hidden', '＞ 引文\n\n》 引文\n\n〉引文\n\n|', [
      'wm-quote | 引文', '', 'wm-quote | 引文', '', 'wm-quote | 引文', '', '',
    ]],
    ['nested quote marks are all hidden', '> > 引文\n\n|', ['wm-quote | 引文', '', '']],
    ['a note quote shows only its text', '> [!NOTE] 注意\n\n＞[!NOTE]注意\n\n>[!NOTE] 注意\n\n|', [
      'wm-quote wm-highlight | 注意', '', 'wm-quote wm-highlight | 注意', '', 'wm-quote wm-highlight | 注意', '', '',
    ]],
    ['cursor on a note quote mark shows the mark, not the label', '|> [!NOTE] 注意', [
      'wm-quote wm-highlight | <syn>> </syn>注意',
    ]],
    ['bullets become dots, ordered markers stay dimmed', '- 甲\n* 乙\n+ 丙\n\n1. 丁\n2) 戊\n\n|', [
      '• 甲', '• 乙', '• 丙', '', '<syn>1.</syn> 丁', '<syn>2)</syn> 戊', '', '',
    ]],
    ['a bullet under the cursor shows its mark dimmed', '|- 甲\n- 乙', ['<syn>-</syn> 甲', '• 乙']],
    ['emphasis marks show dimmed only under the cursor', '|**粗** *斜* ~~删~~ `码`', [
      '<b><syn>**</syn>粗</b> <i>斜</i> <s>删</s> <code>码</code>',
    ]],
    ['with the cursor inside the word both star runs are hidden', '**粗|体**', ['<b>粗体</b>']],
    ['the cursor on the closing marks shows them', '**粗体|**', ['<b>粗体<syn>**</syn></b>']],
    ['links show their text; reference links keep their brackets', '[文字](page.md) [文字][ref]\n\n|', [
      '<a>文字</a> <a>[文字][ref]</a>', '', '',
    ]],
    ['a link under the cursor is shown whole', '[文|字](page.md)', ['<a>[文字](page.md)</a>']],
    ['a rule is drawn instead of its text', '段落\n\n---\n\n|', ['段落', '', 'wm-rule | ', '', '']],
    ['a rule under the cursor is plain text', '段落\n\n|---', ['段落', '', '---']],
    ['fenced code hides its fences, keeps the info string, and holds no heading', '```js\n# x\n```\n|', [
      'wm-code | js', 'wm-code | # x', 'wm-code | ', '',
    ]],
    ['an indented code block is code', '    # x\n\n|', ['wm-code |     # x', '', '']],
    ['a highlight block is an amber panel whose lines keep their own syntax',
      '::: highlight\n甲 **乙**\n# 标题\n> 引文\n- 丁\n:::\n|', [
        'wm-callout highlight-amber wm-callout-marker wm-callout-start | ',
        'wm-callout highlight-amber | 甲 <b>乙</b>',
        'wm-callout highlight-amber wm-heading wm-heading-1 [H1] | 标题',
        'wm-callout highlight-amber wm-quote | 引文',
        'wm-callout highlight-amber | - 丁',
        'wm-callout highlight-amber wm-callout-marker wm-callout-end | ',
        '',
      ]],
    ['a tone names the panel colour and its marker shows under the cursor', '|::: highlight rose\n甲\n:::', [
      'wm-callout highlight-rose wm-callout-marker wm-callout-start | <syn>::: highlight rose</syn>',
      'wm-callout highlight-rose | 甲',
      'wm-callout highlight-rose wm-callout-marker wm-callout-end | ',
    ]],
    ['an unclosed block runs to the end; an unknown tone is no block', '::: highlight purple\n\n::: highlight sky\n甲\n|', [
      '::: highlight purple', '',
      'wm-callout highlight-sky wm-callout-marker wm-callout-start | ',
      'wm-callout highlight-sky | 甲',
      'wm-callout highlight-sky | ',
    ]],
  ];

  for (const [name, marked, expected] of cases) {
    test(name, async () => {
      await mountAt(marked);
      assert.deepEqual(await lines(), expected);
    });
  }

  test('losing focus hides every dimmed mark and the heading label', async () => {
    await mountAt('|## 标题\n1. 项');
    assert.deepEqual(await lines(), ['wm-heading wm-heading-2 wm-active-heading [H2] | <syn>## </syn>标题', '<syn>1.</syn> 项']);
    // Without an edit, only the update for the focus change reports the cursor.
    const reports = await scratch.page.evaluate(() => {
      document.activeElement.blur();
      return window.scratch.log.cursor;
    });
    await scratch.page.waitForFunction((reports) => window.scratch.log.cursor > reports, reports);
    assert.deepEqual(await lines(), ['wm-heading wm-heading-2 [H2] | 标题', '<syn>1.</syn> 项']);
  });

  // Focusing shows the opening marks; moving the cursor to the closing ones
  // then redraws the node under the DOM caret. Within moments of the focus,
  // the view once took that for the browser's focus placement and a later
  // read of the DOM moved the cursor to just after the hidden opening marks.
  test('a cursor put right after focusing stays put through the next measure', async () => {
    const position = await scratch.page.evaluate(async () => {
      // A selection outside the editor, as a removed editor leaves behind.
      getSelection().collapse(document.body, 0);
      window.mountScratch('**粗体**', new Map());
      window.scratch.handle.focus();
      const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      while (window.scratch.log.cursor === 0) await frame();
      window.scratch.handle.replace(4, 4, '', 4);
      // The view reads the DOM selection back when it measures, in a frame.
      await frame();
      await frame();
      return window.scratch.handle.position();
    });
    assert.equal(position, 4);
    assert.deepEqual(await lines(), ['<b>粗体<syn>**</syn></b>']);
  });
});

describe('attachments', () => {
  // A one-pixel PNG; the page's policy admits data addresses for images.
  const pixel = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  const picture = [['./assets/a.png', { kind: 'image', url: pixel }]];

  test('a loaded picture replaces its link, except under the cursor', async () => {
    await mountAt('![雾](<./assets/a.png>)\n\n|', picture);
    assert.deepEqual(await lines(), ['[image 雾]', '', '']);
    const source = await scratch.page.evaluate(() => window.scratch.parent.querySelector('img.wm-media').src);
    assert.equal(source, pixel);

    await mountAt('![雾|](<./assets/a.png>)', picture);
    assert.deepEqual(await lines(), ['![雾](<./assets/a.png>)']);
  });

  test('the entry decides the player, whatever the link form', async () => {
    const sound = await scratch.page.evaluate(() => URL.createObjectURL(new Blob([new Uint8Array(44)], { type: 'audio/wav' })));
    await mountAt('[录音](<./assets/b.wav>)\n\n|', [['./assets/b.wav', { kind: 'audio', url: sound }]]);
    assert.deepEqual(await lines(), ['[audio 录音]', '', '']);
    const player = await scratch.page.evaluate(() => {
      const audio = window.scratch.parent.querySelector('audio.wm-media');
      return [audio.src, audio.controls, audio.preload];
    });
    assert.deepEqual(player, [sound, true, 'none']);
  });

  test('a link shows raw until its file has loaded, then the picture after a refresh', async () => {
    await mountAt('![雾](<./assets/a.png>)\n\n|', [['./assets/a.png', { kind: 'image' }]]);
    assert.deepEqual(await lines(), ['![雾](<./assets/a.png>)', '', '']);
    await scratch.page.evaluate((url) => {
      window.scratch.media.get('./assets/a.png').url = url;
      window.scratch.handle.refresh();
    }, pixel);
    assert.deepEqual(await lines(), ['[image 雾]', '', '']);
  });

  test('a path missing from the map is an ordinary link', async () => {
    await mountAt('[文件](<./assets/none.png>)\n\n|', picture);
    assert.deepEqual(await lines(), ['<a>文件</a>', '', '']);
  });

  // A replacement crossing a line break would throw inside the editor.
  test('an attachment link whose label spans lines stays text', async () => {
    await mountAt('![雾\n晨](<./assets/a.png>)\n\n|', picture);
    assert.deepEqual(await lines(), ['![雾', '晨](<./assets/a.png>)', '', '']);
    assert.deepEqual(scratch.problems, []);
  });
});

describe('input-method composition', () => {
  let session;

  before(async () => {
    session = await scratch.page.context().newCDPSession(scratch.page);
  });

  // Types pinyin, then commits `committed`, as a Chinese input method does.
  async function compose(committed) {
    for (const text of ['w', 'wo', 'wo m', 'wo men']) {
      await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    }
    await session.send('Input.insertText', { text: committed });
    // The refresh after composition end waits for the next frame.
    await scratch.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  const cases = [
    ['at the end of a heading', '# 标题|', '# 标题我们', ['wm-heading wm-heading-1 wm-active-heading [H1] | 标题我们']],
    ['inside a heading', '## 标|题', '## 标我们题', ['wm-heading wm-heading-2 wm-active-heading [H2] | 标我们题']],
    ['right after a hidden heading mark', '# |标题', '# 我们标题', ['wm-heading wm-heading-1 wm-active-heading [H1] | 我们标题']],
    ['inside bold text', '**粗|体**', '**粗我们体**', ['<b>粗我们体</b>']],
    ['right after bold text', '**粗体**|', '**粗体**我们', ['<b>粗体</b>我们']],
    ['right after bold text in a heading', '# 甲**粗**|\n正文', '# 甲**粗**我们\n正文', [
      'wm-heading wm-heading-1 wm-active-heading [H1] | 甲<b>粗</b>我们', '正文',
    ]],
  ];

  // Pinyin glued to "#" would end the heading if the decorations followed
  // the text under composition; they are only carried along until the end.
  test('decorations stay as they were while composing and follow the text after', async () => {
    await mountAt('#|标题');
    await session.send('Input.imeSetComposition', { text: 'wo men', selectionStart: 6, selectionEnd: 6 });
    assert.equal(await scratch.page.evaluate(() => window.scratchText()), '#wo men标题');
    assert.deepEqual(await lines(), ['wm-heading wm-heading-1 wm-active-heading [H1] | wo men标题']);
    await session.send('Input.insertText', { text: 'hello' });
    await scratch.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    assert.equal(await scratch.page.evaluate(() => window.scratchText()), '#hello标题');
    assert.deepEqual(await lines(), ['#hello标题']);
  });

  for (const [name, marked, text, expected] of cases) {
    test(`composing ${name} keeps exactly the composed text`, async () => {
      await mountAt(marked);
      await compose('我们');
      assert.equal(await scratch.page.evaluate(() => window.scratchText()), text);
      assert.deepEqual(await lines(), expected);
    });
  }
});

describe('styles', () => {
  const hex = (value) => [1, 3, 5].map((at) => parseInt(value.slice(at, at + 2), 16));
  const mix = (fill, paper, share) => hex(fill).map((channel, index) => channel * share + hex(paper)[index] * (1 - share));
  const themes = {
    light: { ink: '#302c27', secondary: '#514b43', muted: '#6e675e', accent: '#4b657c', chrome: '#f8f6f2', raised: '#efede8', paper: '#fcfbf9', mintFill: '#def6e7', mintInk: '#2f694a' },
    dark: { ink: '#e6e4df', secondary: '#9b9994', muted: '#9b9994', accent: '#a5b8c8', chrome: '#1e1e20', raised: '#29292c', paper: '#1b1b1d', mintFill: '#203e31', mintInk: '#9acfb2' },
  };

  // Colours as 0-255 channels, whether the engine reports rgb() or color(srgb).
  function readColours() {
    const channels = (value) => {
      const srgb = /^color\(srgb ([\d.]+) ([\d.]+) ([\d.]+)/.exec(value);
      if (srgb) return srgb.slice(1).map((part) => Number(part) * 255);
      return /^rgba?\((\d+), (\d+), (\d+)/.exec(value).slice(1).map(Number);
    };
    const line = (selector) => window.scratch.parent.querySelector(selector);
    const style = (selector, pseudo) => getComputedStyle(line(selector), pseudo);
    return {
      heading6: channels(style('.wm-heading-6').color),
      label: channels(style('.wm-active-heading', '::before').color),
      quote: channels(style('.wm-quote').color),
      link: channels(style('.wm-link').color),
      syntax: channels(style('.wm-syntax').color),
      code: channels(style('.wm-code').backgroundColor),
      inlineCode: channels(style('.wm-inline-code').backgroundColor),
      note: channels(style('.wm-highlight').backgroundColor),
      callout: channels(style('.wm-callout').backgroundColor),
      marker: channels(style('.wm-callout-marker').color),
    };
  }

  test('the theme variables recolour every class', async () => {
    await mountAt('|###### 小标题\n> [!NOTE] 注意\n[链接](a.md) `码` 1. x\n```\ncode\n```\n::: highlight mint\n甲\n:::');
    for (const [theme, colour] of Object.entries(themes)) {
      await scratch.page.evaluate((theme) => document.documentElement.setAttribute('theme', theme), theme);
      const read = await scratch.page.evaluate(readColours);
      const expected = {
        heading6: hex(colour.secondary),
        label: hex(colour.muted),
        quote: hex(colour.muted),
        link: hex(colour.accent),
        syntax: hex(colour.muted),
        code: hex(colour.chrome),
        inlineCode: hex(colour.raised),
        note: mix(colour.raised, colour.paper, 0.78),
        callout: mix(colour.mintFill, colour.paper, 0.76),
        marker: hex(colour.mintInk),
      };
      for (const [name, channels] of Object.entries(expected)) {
        read[name].forEach((channel, index) => {
          assert.ok(Math.abs(channel - channels[index]) <= 1, `${theme} ${name}: ${read[name]} is not ${channels}`);
        });
      }
    }
    await scratch.page.evaluate(() => document.documentElement.removeAttribute('theme'));
  });

  // The editor's own sheet comes after the page's; these must still win.
  test("the line styles win over the editor's base sheet", async () => {
    await mountAt('# 一\n## 二\n### 三\n#### 四\n##### 五\n###### 六\n\n> 引\n\n    码\n\n::: highlight\n甲\n:::\n|');
    const styles = await scratch.page.evaluate(() => {
      const style = (selector) => getComputedStyle(window.scratch.parent.querySelector(selector));
      return {
        sizes: [1, 2, 3, 4, 5, 6].map((level) => style(`.wm-heading-${level}`).fontSize),
        heading: [style('.wm-heading').fontWeight, style('.wm-heading').fontFamily.includes('serif')],
        quote: style('.wm-quote').paddingLeft,
        code: [style('.wm-code').paddingLeft, style('.wm-code').fontFamily.includes('monospace')],
        callout: [style('.wm-callout').paddingLeft, style('.wm-callout').paddingRight],
        start: [style('.wm-callout-start').paddingTop, style('.wm-callout-start').borderTopLeftRadius],
        end: [style('.wm-callout-end').paddingBottom, style('.wm-callout-end').borderBottomRightRadius],
      };
    });
    // The first level follows the window: 2.8vw of 1280 px.
    assert.deepEqual(styles, {
      sizes: ['35.84px', '21px', '19px', '17px', '16px', '15px'],
      heading: ['600', true],
      quote: '13px',
      code: ['9px', true],
      callout: ['35px', '15px'],
      start: ['7px', '12px'],
      end: ['7px', '12px'],
    });
  });

  test('the writing column narrows on small screens', async () => {
    await scratch.page.waitForSelector('.content .writing-pane .cm-content');
    const padding = async (width) => {
      await scratch.page.setViewportSize({ width, height: 800 });
      return scratch.page.evaluate(async () => {
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        const style = getComputedStyle(document.querySelector('.content .writing-pane .cm-content'));
        return [style.paddingTop, style.paddingRight, style.paddingBottom, style.paddingLeft];
      });
    };
    assert.deepEqual(await padding(520), ['33px', '23px', '68px', '23px']);
    assert.notDeepEqual(await padding(1280), ['33px', '23px', '68px', '23px']);
  });
});
