// The layout rules the shell's scripts rely on, checked on the served page.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, test } from 'node:test';
import { launchBrowser, openPage } from './support/browser.mjs';
import { startHost } from './support/host.mjs';

describe('style sheet', () => {
  let host;
  let browser;
  let page;

  before(async () => {
    host = await startHost();
    browser = await launchBrowser();
    ({ page } = await openPage(browser.context, `${host.url}index.html`));
  });

  // The shell answers a change of the narrow-window query by closing drawers
  // and redoing its columns; the change is reported in the next frame, so
  // classes set before that frame would be undone.
  async function resize(width, height) {
    await page.setViewportSize({ width, height });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  }

  beforeEach(async () => {
    await page.emulateMedia({ contrast: null, reducedMotion: null });
    await resize(1280, 800);
    await page.evaluate(() => {
      document.documentElement.removeAttribute('theme');
      delete document.documentElement.dataset.desktop;
      document.getElementById('workspace').className = 'workspace';
      document.getElementById('panel').close();
      // The sidebar and the inspector slide back in; a test that presses a
      // button there must not find it still moving.
      document.getAnimations().forEach((animation) => animation.finish());
    });
  });

  after(async () => {
    await browser?.close();
    await host?.stop();
  });

  // Geometry and visibility of the main regions, read once the layout settles.
  async function layout() {
    return page.evaluate(async () => {
      await new Promise((resolve) => setTimeout(resolve, 300));
      const region = (selector) => {
        const node = document.querySelector(selector);
        const box = node.getBoundingClientRect();
        const style = getComputedStyle(node);
        const shown = style.display !== 'none' && style.visibility !== 'hidden' && box.width > 0;
        return { shown, left: Math.round(box.left), width: Math.round(box.width), height: Math.round(box.height) };
      };
      return {
        library: region('#library'),
        inspector: region('#inspector'),
        titlebar: region('.titlebar'),
        tabs: region('#editorbar'),
        filename: region('#filename'),
        switcher: region('#document-switch'),
        command: region('#command-button'),
        toggle: region('#sidebar-toggle'),
        strip: region('.native-drag'),
        titlePadding: getComputedStyle(document.querySelector('.titlebar')).paddingLeft,
      };
    });
  }

  async function setUp({ theme, desktop, classes = [], title = '雾散之前' } = {}) {
    await page.evaluate(({ theme, desktop, classes, title }) => {
      if (theme) document.documentElement.setAttribute('theme', theme);
      if (desktop) document.documentElement.dataset.desktop = desktop;
      document.getElementById('workspace').classList.add(...classes);
      document.querySelector('.editor').classList.add('has-tabs');
      document.getElementById('filename').textContent = title;
      document.getElementById('document-switch').textContent = title;
    }, { theme, desktop, classes, title });
  }

  test('recolours the surfaces through the theme variables alone', async () => {
    const colours = () => page.evaluate(() => {
      const probe = document.createElement('div');
      probe.className = 'highlight-mint';
      document.body.append(probe);
      const tone = getComputedStyle(probe).getPropertyValue('--tone-fill').trim();
      probe.remove();
      return [
        getComputedStyle(document.body).backgroundColor,
        getComputedStyle(document.getElementById('library')).backgroundColor,
        getComputedStyle(document.body).color,
        getComputedStyle(document.documentElement).colorScheme,
        tone,
      ];
    });
    assert.deepEqual(await colours(), ['rgb(252, 251, 249)', 'rgb(244, 242, 238)', 'rgb(48, 44, 39)', 'light', '#def6e7']);
    await setUp({ theme: 'dark' });
    assert.deepEqual(await colours(), ['rgb(27, 27, 29)', 'rgb(21, 21, 23)', 'rgb(230, 228, 223)', 'dark', '#203e31']);
  });

  test('strengthens hairlines when more contrast is preferred', async () => {
    const line = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--line').trim());
    await page.emulateMedia({ contrast: 'more' });
    assert.equal(await line(), 'rgb(28 25 23 / 20%)');
    await setUp({ theme: 'dark' });
    assert.equal(await line(), 'rgb(255 255 255 / 22%)');
  });

  test('shows three columns at 761 px and drawers at 760 px', async () => {
    await setUp();
    await page.setViewportSize({ width: 761, height: 600 });
    const wide = await layout();
    assert.equal(wide.library.shown, true);
    assert.equal(wide.library.width, 184);
    assert.equal(wide.inspector.shown, true);
    assert.equal(wide.inspector.width, 171);
    assert.equal(wide.tabs.shown, true);
    assert.equal(wide.titlebar.height, 52);
    assert.deepEqual([wide.filename.shown, wide.switcher.shown], [true, false]);

    await page.setViewportSize({ width: 760, height: 600 });
    const narrow = await layout();
    assert.deepEqual([narrow.library.shown, narrow.inspector.shown, narrow.tabs.shown], [false, false, false]);
    assert.deepEqual([narrow.filename.shown, narrow.switcher.shown, narrow.command.shown], [false, true, false]);
    assert.deepEqual([narrow.titlebar.left, narrow.titlebar.width, narrow.titlebar.height], [0, 760, 48]);
  });

  test('slides a drawer in over a narrow window for mobile-library and mobile-outline', async () => {
    await resize(600, 600);
    // The drawers follow these classes alone, whatever the wide-window columns say.
    await setUp({ classes: ['mobile-library', 'sidebar-off', 'outline-off'] });
    const library = await layout();
    assert.deepEqual(library.library, { shown: true, left: 0, width: 252, height: 600 });
    assert.equal(library.inspector.shown, false);
    await page.evaluate(() => document.getElementById('workspace').classList.replace('mobile-library', 'mobile-outline'));
    const inspector = await layout();
    assert.equal(inspector.library.shown, false);
    assert.deepEqual(inspector.inspector, { shown: true, left: 348, width: 252, height: 600 });
  });

  test('sidebar-off and outline-off release their columns', async () => {
    await setUp({ classes: ['sidebar-off', 'outline-off'] });
    const closed = await layout();
    assert.deepEqual([closed.library.shown, closed.inspector.shown], [false, false]);
    assert.deepEqual([closed.titlebar.left, closed.titlebar.width], [0, 1280]);
    // The command button stands in for the sidebar's quick-open button.
    assert.equal(closed.command.shown, true);
    assert.ok(closed.filename.left >= closed.toggle.left + closed.toggle.width, 'title clears the sidebar toggle');
    await page.evaluate(() => document.getElementById('workspace').className = 'workspace');
    assert.equal((await layout()).command.shown, false);
  });

  test('keeps the macOS window buttons clear in desktop mode', async () => {
    await setUp({ desktop: 'mac' });
    const open = await layout();
    assert.deepEqual(open.strip, { shown: true, left: 78, width: Math.round(204.8 - 125), height: 52 });
    await page.evaluate(() => document.getElementById('workspace').classList.add('sidebar-off'));
    const closed = await layout();
    assert.equal(closed.strip.shown, false);
    assert.equal(closed.toggle.left, 74);
    assert.equal(closed.titlePadding, '113px');
    assert.ok(closed.filename.left >= 113, `title at ${closed.filename.left}`);
  });

  test('leaves the drag strip hidden outside macOS desktop mode', async () => {
    await setUp();
    assert.equal((await layout()).strip.shown, false);
  });

  test('slides the mode switch background by data-selection', async () => {
    const offsets = await page.evaluate(async () => {
      const modes = document.getElementById('modes');
      const result = {};
      for (const mode of ['write', 'source', 'split']) {
        modes.dataset.selection = mode;
        modes.getAnimations({ subtree: true }).forEach((animation) => animation.finish());
        const matrix = new DOMMatrix(getComputedStyle(modes, '::before').transform);
        const part = modes.querySelector(`[data-mode="${mode}"]`);
        result[mode] = Math.round(matrix.m41) === Math.round(part.offsetLeft - modes.firstElementChild.offsetLeft);
      }
      return result;
    });
    assert.deepEqual(offsets, { write: true, source: true, split: true });
  });

  test('centres the dialog between the side columns that are shown', async () => {
    const centre = (classes) => page.evaluate(async (classes) => {
      document.getElementById('workspace').className = ['workspace', ...classes].join(' ');
      const panel = document.getElementById('panel');
      panel.showModal();
      panel.getAnimations().forEach((animation) => animation.finish());
      const box = panel.getBoundingClientRect();
      panel.close();
      return [box.left + box.width / 2, box.width];
    }, classes);
    // At 1280 px the sidebar takes 16vw (204.8 px) and the inspector 15vw (192 px).
    const cases = [[[], (204.8 + 1280 - 192) / 2], [['outline-off'], (204.8 + 1280) / 2], [['sidebar-off', 'outline-off'], 640]];
    for (const [classes, expected] of cases) {
      const [middle, width] = await centre(classes);
      assert.ok(Math.abs(middle - expected) < 1, `${classes}: centre ${middle}, expected ${expected}`);
      assert.equal(width, 430);
    }
  });

  test('sizes the dialog by its class', async () => {
    const measure = (className) => page.evaluate(async (className) => {
      document.getElementById('workspace').className = 'workspace sidebar-off outline-off';
      const panel = document.getElementById('panel');
      panel.className = className;
      panel.showModal();
      panel.getAnimations().forEach((animation) => animation.finish());
      const box = panel.getBoundingClientRect();
      panel.close();
      panel.className = '';
      return { width: Math.round(box.width), top: Math.round(box.top) };
    }, className);
    // At 800 px high, 14dvh is 112 px: within the command panel's clamp.
    const cases = [
      [1280, 'command-panel', 470, 112],
      [1280, 'export-panel', 540, null],
      [1280, 'table-size-panel', 326, null],
      [1280, 'plugin-center', 1000, null],
      [1280, '', 430, null],
      [600, 'plugin-center', 568, null],
      [600, 'export-panel', 540, null],
    ];
    for (const [viewport, className, width, top] of cases) {
      await resize(viewport, 800);
      const box = await measure(className);
      assert.equal(box.width, width, `${className || 'default'} at ${viewport} px`);
      if (top !== null) assert.equal(box.top, top, `${className} top`);
    }
  });

  test('reduced motion leaves nothing animated, the dialog backdrop included, and no press shrink', async () => {
    const moving = () => page.evaluate(() => {
      const panel = document.getElementById('panel');
      panel.showModal();
      const found = [];
      for (const node of [document.documentElement, ...document.querySelectorAll('*')]) {
        for (const pseudo of [null, '::before', '::after', '::backdrop']) {
          const style = getComputedStyle(node, pseudo);
          const transition = style.transitionDuration.split(',').some((duration) => parseFloat(duration) > 0);
          if (transition || style.animationName !== 'none') found.push(`${node.localName}#${node.id}${pseudo ?? ''}`);
        }
      }
      panel.close();
      return found;
    });
    const pressed = async () => {
      const box = await page.locator('#new-button').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      const transform = await page.evaluate(() => {
        const node = document.getElementById('new-button');
        node.getAnimations().forEach((animation) => animation.finish());
        return getComputedStyle(node).transform;
      });
      await page.mouse.up();
      return transform;
    };
    assert.ok((await moving()).includes('dialog#panel::backdrop'));
    assert.notEqual(await pressed(), 'none');
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.deepEqual(await moving(), []);
    assert.equal(await pressed(), 'none');
  });

  test('overlays turn opaque when reduced transparency is preferred', async () => {
    const overlays = () => page.evaluate(() => ['.toolbar-menu-items', '.export-popover'].map((selector) => {
      const style = getComputedStyle(document.querySelector(selector));
      return [style.backgroundColor, style.backdropFilter];
    }));
    const translucent = await overlays();
    for (const [background, filter] of translucent) {
      assert.match(background, /\/ 0\.85\)$|, 0\.85\)$/, background);
      assert.equal(filter, 'blur(20px)');
    }
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-transparency', value: 'reduce' }] });
    try {
      assert.deepEqual(await overlays(), [['rgb(248, 246, 242)', 'none'], ['rgb(248, 246, 242)', 'none']]);
    } finally {
      await cdp.send('Emulation.setEmulatedMedia', { features: [] });
      await cdp.detach();
    }
  });

  test('a focused button shows the selection colour and an underline, whatever its own state', async () => {
    await setUp();
    await page.evaluate(() => document.querySelector('#toolbar-menu').setAttribute('open', ''));
    // Focus from the keyboard, as the ring is only drawn then; the pointer
    // rests on the text, so no hover colour mixes in.
    await page.mouse.move(700, 500);
    await page.keyboard.press('Shift');
    const missing = await page.evaluate(() => {
      const selection = getComputedStyle(document.body).getPropertyValue('--selection').trim();
      const probe = document.createElement('span');
      probe.style.color = selection;
      document.body.append(probe);
      const expected = getComputedStyle(probe).color;
      probe.remove();
      const found = [];
      let checked = 0;
      for (const node of document.querySelectorAll('button, summary')) {
        const box = node.getBoundingClientRect();
        if (!box.width || node.closest('[inert]') || getComputedStyle(node).visibility === 'hidden') continue;
        node.focus();
        if (document.activeElement !== node) continue;
        node.getAnimations().forEach((animation) => animation.finish());
        const style = getComputedStyle(node);
        checked += 1;
        if (style.backgroundColor !== expected || style.textDecorationLine !== 'underline') {
          found.push(`${node.id || node.className}: ${style.backgroundColor} ${style.textDecorationLine}`);
        }
      }
      document.activeElement.blur();
      document.querySelector('#toolbar-menu').removeAttribute('open');
      return { checked, found };
    });
    assert.ok(missing.checked >= 15, `checked ${missing.checked} buttons`);
    assert.deepEqual(missing.found, []);
  });

  test('the dark theme recolours every drawn element, the writing editor and its find panel included', async () => {
    await page.evaluate(() => {
      document.getElementById('new-button').click();
      const view = document.querySelector('#content .cm-content').cmTile.root.view;
      const text = '# 标题\n\n::: highlight mint\n重点 **粗体** `code`\n:::\n\n| 甲 | 乙 |\n| --- | --- |\n| 1 | 2 |\n\n'
        + '```\ncode\n```\n\n> 引用\n\n[链接](x) 重点\n\n---\n';
      view.dispatch({ changes: { from: 0, insert: text } });
      view.focus();
    });
    await page.keyboard.press('Control+f');
    await page.keyboard.type('重点');
    // Colours of every drawn element, keyed by its place in the document.
    const colours = () => page.evaluate(() => [...document.querySelectorAll('body *')].map((node, index) => {
      const box = node.getBoundingClientRect();
      if (!box.width || !box.height) return null;
      node.getAnimations().forEach((animation) => animation.finish());
      const style = getComputedStyle(node);
      return [index, `${node.localName}.${node.getAttribute('class') ?? ''}`, style.backgroundColor, style.color];
    }).filter(Boolean));
    const light = await colours();
    await setUp({ theme: 'dark' });
    const dark = new Map((await colours()).map(([index, ...rest]) => [index, rest]));
    const kept = [];
    for (const [index, name, background, colour] of light) {
      const [, darkBackground, darkColour] = dark.get(index) ?? [];
      if (background !== 'rgba(0, 0, 0, 0)' && background === darkBackground) kept.push(`${name} background ${background}`);
      if (colour === darkColour) kept.push(`${name} colour ${colour}`);
    }
    assert.ok(light.some(([, name]) => name.includes('find-panel')), 'the find panel is drawn');
    assert.ok(light.some(([, name]) => name.includes('cm-searchMatch')), 'matches are marked');
    assert.ok(light.some(([, name]) => name.includes('wm-callout')), 'the highlight block is drawn');
    assert.ok(light.some(([, name]) => name.startsWith('td')), 'the table grid is drawn');
    assert.deepEqual(kept, []);
    await page.keyboard.press('Escape');
  });

  test('CJK headings at weight 600 are drawn from the bold face of the Noto CJK fonts', async () => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    // The face the engine drew a node's text with, and the weight asked for.
    const face = async (selector) => {
      const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      assert.ok(nodeId, selector);
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      const weight = await page.evaluate((selector) => getComputedStyle(document.querySelector(selector)).fontWeight, selector);
      return [weight, fonts.map((font) => font.postScriptName)];
    };
    try {
      await page.click('#files .file[title="雾散之前.md"]');
      await page.waitForSelector('#content .cm-line.wm-heading-1');
      assert.deepEqual(await face('#content .cm-line.wm-heading-1'), ['600', ['NotoSerifCJKsc-Bold']]);
      assert.deepEqual(await face('#content .cm-line.wm-heading-2'), ['600', ['NotoSerifCJKsc-Bold']]);
      // The same text outside a heading takes the regular face.
      const body = await face('#content .cm-line:not(.wm-heading)');
      assert.ok(body[1].includes('NotoSansCJKsc-Regular'), body[1].join());
      await page.click('#modes [data-mode="split"]');
      await page.waitForSelector('.paper-scroll .paper h2');
      assert.deepEqual(await face('.paper-scroll .paper h2'), ['600', ['NotoSerifCJKsc-Bold']]);
      await page.click('#modes [data-mode="write"]');
    } finally {
      await cdp.detach();
    }
  });

  test('switches transitions off when reduced motion is preferred', async () => {
    const durations = () => page.evaluate(() => [
      getComputedStyle(document.getElementById('new-button')).transitionDuration.split(',')[0],
      getComputedStyle(document.getElementById('modes'), '::before').transitionDuration,
    ]);
    assert.notDeepEqual(await durations(), ['0s', '0s']);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    assert.deepEqual(await durations(), ['0s', '0s']);
  });
});
