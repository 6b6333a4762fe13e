// A real headless Chromium with a fresh profile, and pages that record every
// console error, uncaught exception and policy violation.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const args = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// With `sharedWorkspace`, every tab of the profile sees the one workspace,
// as tabs of a user's browser do.
export async function launchBrowser({ sharedWorkspace = false } = {}) {
  const profile = await mkdtemp(path.join(tmpdir(), 'vessa-ui-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args,
    viewport: { width: 1280, height: 800 },
  });
  // Pages of one profile share their storage: unless the workspace is shared,
  // each new tab starts without the workspace an earlier one left, while a
  // reload keeps its own. The page's own opening of the database waits for
  // the deletion.
  if (!sharedWorkspace) await context.addInitScript(() => {
    // Opaque origins such as about:blank have no storage.
    if (window.origin === 'null' || sessionStorage.getItem('vessa-test-tab')) return;
    sessionStorage.setItem('vessa-test-tab', 'yes');
    localStorage.removeItem('vessa-markdown-workspace-v1');
    indexedDB.deleteDatabase('vessa-markdown-workspace');
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A new tab that keeps what goes wrong on it in `problems`.
export async function newTab(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
  return { page, problems };
}

// Opens the page in a new tab. `init` runs in the page before any of its own
// scripts.
export async function openPage(context, url, { viewport, init } = {}) {
  const tab = await newTab(context);
  if (viewport) await tab.page.setViewportSize(viewport);
  if (init) await tab.page.addInitScript(init);
  await tab.page.goto(url, { waitUntil: 'load' });
  return tab;
}
