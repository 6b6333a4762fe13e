// The shell's command layer in the served page: layouts and the "variant"
// address parameter, the theme switch, the "more" menu, Escape, the global
// keys and the shortcut labels.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { icons } from '../../ui/app/icons.js';
import { newTab, openPage } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';
import { seedWorkspace } from './support/workspace.mjs';

const served = useServedPage();

// A page on its first render: the sample "雾散之前.md" in the writing editor.
async function freshPage(viewport, init) {
  const opened = await openPage(served.browser.context, `${served.host.url}index.html`, { viewport, init });
  await opened.page.waitForSelector('#content .cm-content');
  return opened;
}

async function fromMenu(page, id) {
  await page.click('#toolbar-menu summary');
  await page.click(`#${id}`);
}

// Layout, columns, the active record's mode and the address.
function layoutState(page) {
  return page.evaluate(() => {
    const classes = document.getElementById('workspace').classList;
    return {
      layout: document.getElementById('workspace').dataset.layout,
      sidebar: !classes.contains('sidebar-off'),
      inspector: !classes.contains('outline-off'),
      active: document.getElementById('filename').title,
      mode: document.getElementById('modes').dataset.selection,
      search: location.search,
      historyKept: history.length === window.historyAtStart,
    };
  });
}

function recordHistoryAtStart() {
  window.historyAtStart = history.length;
}

describe('layouts', () => {
  // The Markdown sample comes back in "source" mode, so the layout's own
  // mode change shows.
  const stored = JSON.stringify({
    active: 0,
    tabs: [
      { name: '雾散之前.md', mode: 'source', line: 1, sample: true, nativeId: null, dirty: false, media: [], source: null },
      { name: '接口样例.json', mode: 'source', line: 1, sample: true, nativeId: null, dirty: false, media: [], source: null },
    ],
  });

  const variants = [
    ['', { layout: 'desk', sidebar: true, mode: 'source' }],
    ['?variant=focus', { layout: 'focus', sidebar: false, mode: 'write' }],
    ['?variant=split', { layout: 'split', sidebar: true, mode: 'split' }],
    ['?variant=desk', { layout: 'desk', sidebar: true, mode: 'write' }],
    ['?variant=wide', { layout: 'desk', sidebar: true, mode: 'write' }],
  ];
  for (const [search, expected] of variants) {
    test(`"${search || 'no variant'}" is applied after the restore, the address as it was`, async () => {
      const { page, problems } = await newTab(served.browser.context);
      await page.addInitScript(seedWorkspace, [stored, null]);
      await page.addInitScript(recordHistoryAtStart);
      await page.goto(`${served.host.url}index.html${search}`, { waitUntil: 'load' });
      await page.waitForFunction(() => performance.getEntriesByName('workspace-rendered').length > 0);
      assert.deepEqual(await layoutState(page), {
        layout: 'desk', inspector: false, active: '雾散之前.md', search, historyKept: true, ...expected,
      });
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('the chooser: the current layout marked, a choice applied and written into the address', async () => {
    const { page, problems } = await freshPage(undefined, recordHistoryAtStart);
    const chooser = async () => {
      await fromMenu(page, 'layout-button');
      return page.evaluate(() => ({
        title: document.getElementById('dialog-title').textContent,
        className: document.getElementById('panel').className,
        choices: [...document.querySelectorAll('#dialog-body .dialog-choice')].map((node) => [
          node.querySelector('[data-icon]').dataset.icon, node.querySelector('span:not([data-icon], .choice-meta)').textContent,
          node.querySelector('.choice-meta').textContent, node.getAttribute('aria-current'),
        ]),
      }));
    };
    const choose = async (label) => {
      await page.click(`#dialog-body .dialog-choice:has-text("${label}")`);
      assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    };
    assert.deepEqual(await chooser(), {
      title: '工作台布局',
      className: '',
      choices: [
        ['layout', '工作台', '文件列表和正文', 'true'],
        ['layout', '专注', '居中显示正文', 'false'],
        ['layout', '并排校对', '左侧源码，右侧预览', 'false'],
      ],
    });
    await choose('并排校对');
    assert.deepEqual(await layoutState(page), {
      layout: 'split', sidebar: true, inspector: false, active: '雾散之前.md', mode: 'split', search: '?variant=split',
      historyKept: true,
    });
    assert.deepEqual((await chooser()).choices.map((choice) => choice[3]), ['false', 'false', 'true']);

    // Focus closes the inspector too.
    await page.keyboard.press('Escape');
    await page.click('#outline-toggle');
    await fromMenu(page, 'layout-button');
    await choose('专注');
    assert.deepEqual(await layoutState(page), {
      layout: 'focus', sidebar: false, inspector: false, active: '雾散之前.md', mode: 'write', search: '?variant=focus',
      historyKept: true,
    });
    assert.equal(await page.isVisible('#content .writing-pane .cm-content'), true);

    // The desk: a structured record keeps its mode, a Markdown one writes.
    await fromMenu(page, 'layout-button');
    await choose('工作台');
    await page.click('#files .file[title="接口样例.json"]');
    await page.click('#modes [data-mode="source"]');
    await fromMenu(page, 'layout-button');
    await choose('工作台');
    assert.deepEqual(await layoutState(page), {
      layout: 'desk', sidebar: true, inspector: false, active: '接口样例.json', mode: 'source', search: '?variant=desk',
      historyKept: true,
    });
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('theme and about', () => {
  test('each press flips the theme, its label and its icon', async () => {
    const { page, problems } = await freshPage();
    const theme = () => page.evaluate(() => ({
      theme: document.documentElement.getAttribute('theme'),
      label: document.getElementById('theme-label').textContent,
      icon: document.querySelector('#theme-button [data-icon]').dataset.icon,
      path: document.querySelector('#theme-button [data-icon] path').getAttribute('d'),
      paper: getComputedStyle(document.documentElement).getPropertyValue('--paper').trim(),
    }));
    assert.deepEqual(await theme(), { theme: null, label: '深色外观', icon: 'moon', path: icons.moon, paper: '#fcfbf9' });
    await fromMenu(page, 'theme-button');
    assert.deepEqual(await theme(), { theme: 'dark', label: '浅色外观', icon: 'sun', path: icons.sun, paper: '#1b1b1d' });
    await fromMenu(page, 'theme-button');
    assert.deepEqual(await theme(), { theme: 'light', label: '深色外观', icon: 'moon', path: icons.moon, paper: '#fcfbf9' });
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('about: the product dialog with the browser-mode line', async () => {
    const { page, problems } = await freshPage();
    await fromMenu(page, 'about-button');
    assert.deepEqual(await page.evaluate(() => ({
      open: document.getElementById('panel').open,
      className: document.getElementById('panel').className,
      title: document.getElementById('dialog-title').textContent,
      paragraphs: [...document.querySelectorAll('#dialog-body > p')].map((node) => node.textContent),
    })), { open: true, className: '', title: 'Vessa Markdown', paragraphs: ['本地 Markdown 写作原型'] });
    assert.deepEqual(problems, []);
    await page.close();
  });
});

const menuOpen = (page) => page.evaluate(() => document.getElementById('toolbar-menu').open);
const focused = (page) => page.evaluate(() => {
  const node = document.activeElement;
  return node.id || node.closest('[id]')?.id + ` ${node.tagName.toLowerCase()}`;
});

describe('the "more" menu', () => {
  test('closes on a choice, on a click outside, but not on a click between its items', async () => {
    const { page, problems } = await freshPage();
    await page.click('#toolbar-menu summary');
    await page.click('#toolbar-menu-items', { position: { x: 3, y: 3 } });
    assert.equal(await menuOpen(page), true);

    // A choice that opens no dialog hands the focus back to the summary.
    await page.click('#theme-button');
    assert.equal(await menuOpen(page), false);
    assert.equal(await focused(page), 'toolbar-menu summary');

    // A choice that opens a dialog leaves the focus to it.
    await fromMenu(page, 'layout-button');
    assert.equal(await menuOpen(page), false);
    assert.equal(await page.evaluate(() => document.getElementById('panel').contains(document.activeElement)), true);
    await page.keyboard.press('Escape');

    await page.click('#toolbar-menu summary');
    await page.click('#filename');
    assert.equal(await menuOpen(page), false);

    // The summary itself still toggles.
    await page.click('#toolbar-menu summary');
    await page.click('#toolbar-menu summary');
    assert.equal(await menuOpen(page), false);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('narrow window: the first Escape closes only the menu, the second the drawer', async () => {
    const { page, problems } = await freshPage({ width: 700, height: 800 });
    await page.click('#sidebar-toggle');
    // The scrim lies over the title bar: the menu is opened from the keyboard.
    await page.focus('#toolbar-menu summary');
    await page.keyboard.press('Enter');
    assert.equal(await menuOpen(page), true);
    const drawer = () => page.evaluate(() => document.getElementById('workspace').classList.contains('mobile-library'));

    await page.keyboard.press('Escape');
    assert.deepEqual([await menuOpen(page), await drawer(), await focused(page)], [false, true, 'toolbar-menu summary']);
    await page.keyboard.press('Escape');
    assert.deepEqual([await menuOpen(page), await drawer()], [false, false]);
    assert.equal(await page.isHidden('#drawer-scrim'), true);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('Escape leaves the drawer alone while the export popover or a dialog is open', async () => {
    const { page, problems } = await freshPage({ width: 700, height: 800 });
    const drawer = () => page.evaluate(() => document.getElementById('workspace').classList.contains('mobile-library'));
    await page.click('#sidebar-toggle');
    await page.evaluate(() => document.getElementById('export-popover').showPopover());
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('export-popover').matches(':popover-open')), false);
    assert.equal(await drawer(), true);

    await page.evaluate(() => document.getElementById('about-button').click());
    await page.locator('#panel[open]').waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    assert.equal(await drawer(), true);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('global keys', () => {
  test('Control+O opens files, Control+S and Control+Shift+S download in browser mode', async () => {
    const { page, problems } = await freshPage();
    // Opening files is a click on the file input; the chooser it would show is
    // kept away, as a person would dismiss it.
    await page.evaluate(() => document.getElementById('file-input').addEventListener('click', (event) => {
      event.preventDefault();
      window.fileInputClicked = true;
    }));
    await page.keyboard.press('Control+O');
    await page.waitForFunction(() => window.fileInputClicked === true);

    await page.focus('#content .cm-content');
    for (const chord of ['Control+S', 'Control+Shift+S', 'Meta+s']) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press(chord)]);
      assert.equal(download.suggestedFilename(), '雾散之前.md', chord);
    }
    // From inside the editor, too.
    await page.keyboard.press('Control+K');
    assert.equal(await page.evaluate(() => document.getElementById('panel').className), 'command-panel');
    assert.deepEqual(problems, []);
    await page.close();
  });

  // Whether the page took the key, as a dispatched key reports it.
  function taken(page, init) {
    return page.evaluate((options) => !document.body.dispatchEvent(
      new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...options })), init);
  }

  test('Shift+F formats structured records only; keys composing text are left alone', async () => {
    const { page, problems } = await freshPage();
    const format = { key: 'F', ctrlKey: true, shiftKey: true };
    assert.equal(await taken(page, format), false, 'a Markdown record');
    await page.click('#files .file[title="接口样例.json"]');
    assert.equal(await taken(page, format), true, 'a JSON record');
    assert.equal(await taken(page, { ...format, ctrlKey: false }), false, 'without Control');

    assert.equal(await taken(page, { key: 'k', ctrlKey: true, isComposing: true }), false);
    assert.equal(await page.evaluate(() => document.getElementById('panel').open), false);
    assert.equal(await taken(page, { key: 'k', ctrlKey: true }), true);
    assert.equal(await page.evaluate(() => document.getElementById('panel').open), true);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('find keys from outside the editor', () => {
  test('Control+F and Meta+F open find, Control+H and Alt+Meta+F find and replace, in the active editor', async () => {
    const { page, problems } = await freshPage();
    const panel = () => page.evaluate(() => {
      const node = document.querySelector('#content .find-panel');
      return node && { replace: !node.querySelector('.find-replace-row').hidden, focused: node.contains(document.activeElement) };
    });
    for (const [chord, replace] of [['Control+F', false], ['Meta+F', false], ['Control+H', true], ['Alt+Meta+F', true]]) {
      await page.focus('#quick-open');
      await page.keyboard.press(chord);
      await page.waitForSelector('#content .find-panel');
      assert.deepEqual(await panel(), { replace, focused: true }, chord);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => !document.querySelector('#content .find-panel'));
    }
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('shortcut labels', () => {
  // Chromium on macOS, as far as the page can tell.
  function onMac() {
    Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'MacIntel' });
    Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => ({ platform: 'macOS' }) });
  }

  const platforms = [
    ['Linux', undefined, { command: '命令面板 · Ctrl+K', hint: 'Ctrl+K', format: '格式化源码 · Ctrl+Shift+F' }],
    ['macOS', onMac, { command: '命令面板 · ⌘K', hint: '⌘ K', format: '格式化源码 · ⇧⌘F' }],
  ];
  for (const [name, init, expected] of platforms) {
    test(`follow the platform: ${name}`, async () => {
      const { page, problems } = await freshPage(undefined, init);
      await page.click('#files .file[title="接口样例.json"]');
      assert.deepEqual(await page.evaluate(() => ({
        command: document.getElementById('command-button').title,
        hint: document.querySelector('#quick-open kbd').textContent,
        format: document.querySelector('#structured-tools .structured-action').title,
      })), expected);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});
