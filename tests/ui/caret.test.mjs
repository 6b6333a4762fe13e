// The caret and selection the editors draw when the desktop host asks for it:
// the caret blinks after typing, stops blinking, visible, ten seconds later,
// stays still for a user whose desktop turns the blink off, and the selection
// takes the page's colour. A browser keeps its own caret.
import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';
import { newTab } from './support/browser.mjs';
import { useServedPage } from './support/served.mjs';

const served = useServedPage();
const tabs = [];
afterEach(() => Promise.all(tabs.splice(0).map((page) => page.close())));

// A page on a fake clock that runs on by itself; `blinks` is what the
// desktop host tells the page of the user's setting, none in a browser.
async function clockedPage(blinks) {
  const { page, problems } = await newTab(served.browser.context);
  tabs.push(page);
  await page.clock.install();
  if (blinks !== undefined) await page.addInitScript((value) => { window.VessaCaretBlinks = value; }, blinks);
  await page.goto(`${served.host.url}index.html`, { waitUntil: 'load' });
  await page.waitForSelector('#content .cm-content');
  await page.click('#content .cm-content');
  await page.keyboard.type('甲');
  return { page, problems };
}

const caretHidden = (page) => page.$eval('#content .cm-cursorLayer', (layer) => getComputedStyle(layer).visibility === 'hidden');

// Whether the caret is hidden after each step of `steps` milliseconds.
async function hiddenAfter(page, steps) {
  const seen = [];
  for (const step of steps) {
    await page.clock.fastForward(step);
    seen.push(await caretHidden(page));
  }
  return seen;
}

describe('the drawn caret', () => {
  test('blinks every 600 ms after typing, then stays visible past ten seconds until the next key', async () => {
    const { page, problems } = await clockedPage(true);
    // Drawn once the editor has measured the text.
    await page.waitForSelector('#content .cm-cursor-primary');
    assert.deepEqual(await hiddenAfter(page, [0, 600, 600, 600]), [false, true, false, true]);
    assert.deepEqual(await hiddenAfter(page, [10000, 600, 600, 5000]), [false, false, false, false]);
    await page.keyboard.type('乙');
    assert.deepEqual(await hiddenAfter(page, [0, 600, 600]), [false, true, false]);
    assert.deepEqual(problems, []);
  });

  test('never blinks when the desktop says the user turned the blink off', async () => {
    const { page, problems } = await clockedPage(false);
    assert.deepEqual(await hiddenAfter(page, [0, 600, 600, 600, 600]), [false, false, false, false, false]);
    assert.deepEqual(problems, []);
  });

  test('a selection is drawn in the page\'s selection colour, the engine\'s own is hidden', async () => {
    const { page, problems } = await clockedPage(true);
    await page.keyboard.press('Shift+Home');
    await page.waitForSelector('#content .cm-selectionBackground');
    const colours = await page.evaluate(() => {
      const probe = document.createElement('span');
      probe.style.background = 'var(--selection)';
      document.body.append(probe);
      const selection = getComputedStyle(probe).backgroundColor;
      probe.remove();
      return {
        drawn: getComputedStyle(document.querySelector('#content .cm-selectionBackground')).backgroundColor,
        selection,
        caret: getComputedStyle(document.querySelector('#content .cm-content')).caretColor,
      };
    });
    assert.equal(colours.drawn, colours.selection);
    assert.equal(colours.caret, 'rgba(0, 0, 0, 0)');
    assert.deepEqual(problems, []);
  });

  test('is not drawn in a browser, which keeps its own caret', async () => {
    const { page, problems } = await clockedPage();
    assert.equal(await page.$('#content .cm-cursorLayer'), null);
    assert.notEqual(await page.$eval('#content .cm-content', (content) => getComputedStyle(content).caretColor), 'rgba(0, 0, 0, 0)');
    assert.deepEqual(problems, []);
  });
});
