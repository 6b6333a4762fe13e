// The export popover end to end in Chromium against the real host's preview
// site (browser mode), with the sample 雾散之前.md:
//   a. opening the popover: the export button's click until its content is
//      built, median of 7;
//   b. the first export of a page, which loads the content model and the
//      writer on demand: the action's click until the status reads 已生成,
//      median of 5 fresh pages per format;
//   c. the same on a page whose scripts are loaded, median of 7 per format.
// Run: node bench/export-flow.mjs   (needs build/vessa-markdown; VESSA_BINARY overrides)
import { launchBrowser, openPage } from '../tests/ui/support/browser.mjs';
import { startHost } from '../tests/ui/support/host.mjs';
import { median } from './stats.mjs';

const freshPages = 5;
const warmRuns = 7;

const ms = (value) => `${value.toFixed(0)} ms`;

// In the page: the time from a click on `selector` until the popover's
// content is built, or until the status reads 已生成, checked after every
// change below #export-body.
function timeClick([selector, until]) {
  const conditions = {
    built: () => document.querySelector('#export-body .export-actions button') !== null,
    generated: () => document.querySelector('#export-body .export-status')?.textContent.startsWith('已生成'),
  };
  return new Promise((resolve) => {
    const body = document.getElementById('export-body');
    let start;
    const observer = new MutationObserver(() => {
      if (!conditions[until]()) return;
      observer.disconnect();
      resolve(performance.now() - start);
    });
    observer.observe(body, { childList: true, subtree: true, characterData: true });
    start = performance.now();
    document.querySelector(selector).click();
  });
}

async function freshPage(context, url) {
  const { page } = await openPage(context, url);
  await page.locator('#files .file').nth(3).waitFor();
  return page;
}

async function exportOnce(page, format) {
  if (!(await page.evaluate(() => document.getElementById('export-popover').matches(':popover-open')))) {
    await page.click('#export-button');
  }
  await page.click(`#export-body .export-option[data-format="${format}"]`);
  return page.evaluate(timeClick, ['#export-body .export-actions button', 'generated']);
}

const host = await startHost();
const browser = await launchBrowser();
try {
  const url = `${host.url}index.html`;
  // One page at a time: a second tab of the profile would not own the
  // workspace and would say so in the dialog.
  const first = {};
  for (const format of ['pdf', 'docx']) {
    first[format] = [];
    for (let run = 0; run < freshPages; run += 1) {
      const cold = await freshPage(browser.context, url);
      first[format].push(await exportOnce(cold, format));
      await cold.close();
    }
  }
  const page = await freshPage(browser.context, url);
  const openings = [];
  for (let run = 0; run < warmRuns; run += 1) {
    openings.push(await page.evaluate(timeClick, ['#export-button', 'built']));
    await page.keyboard.press('Escape');
  }
  console.log(`a. opening the popover: ${ms(median(openings))}`);
  for (const format of ['pdf', 'docx']) {
    // A warm-up run loads the scripts.
    await exportOnce(page, format);
    const warm = [];
    for (let run = 0; run < warmRuns; run += 1) warm.push(await exportOnce(page, format));
    console.log(`b. ${format}: first export of a page ${ms(median(first[format]))}`);
    console.log(`c. ${format}: later exports ${ms(median(warm))}`);
  }
} finally {
  await browser.close();
  await host.stop();
}
