// A picture inserted the way a user does it, with no WebDriver in the way (a
// web view under WebDriver answers file choosers itself): a new draft, "/image"
// and Return in the writing editor, the file picked in the GTK chooser the web
// view shows, then the window closed. What the app keeps on disk tells the
// rest: the cache file named by the SHA-256 of the bytes, and the draft's
// reference and media entry in the workspace. A restart, under WebDriver this
// time, shows the picture again.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { appBinary, appEnv, appWindow, launchApp } from './lib/app.mjs';
import { startDisplay } from './lib/display.mjs';
import { describeScreen, finishPanel, keysFor, waitForPanel } from './lib/panels.mjs';
import { waitFor, waitInPage } from './lib/wait.mjs';
import { xwin } from './lib/xwin.mjs';

// A 1×1 picture the web view can decode.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');

let display;
let x;
let scratch;
let child;
let restarted;

before(async () => {
  display = await startDisplay();
  x = xwin(display.name);
  scratch = mkdtempSync(join(tmpdir(), 'vessa-media-panel-'));
});

after(async () => {
  child?.kill('SIGKILL');
  await restarted?.stop();
  display?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

test('a picture picked in the real file chooser is cached by its hash, referenced in the draft and back after a restart', async () => {
  const dataHome = join(scratch, 'data');
  const dataDir = join(dataHome, 'app.vessa.editor');
  const notePath = join(scratch, 'note.md');
  const picturePath = join(scratch, 'harbour.png');
  writeFileSync(notePath, '# note\n');
  writeFileSync(picturePath, png);
  const workspace = () => {
    const path = join(dataDir, 'workspace-v1.json');
    return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : null;
  };
  const tabNamed = (name) => workspace()?.tabs.find((tab) => tab.name === name) ?? null;
  const draftTab = () => workspace()?.tabs.find((tab) => tab.name.startsWith('未命名-')) ?? null;

  child = spawn(appBinary, [notePath], { env: appEnv(display.name, dataHome), stdio: 'ignore' });
  let exitCode = null;
  child.once('exit', (code) => (exitCode = code));
  const window = await appWindow(x, child.pid);
  // The file from the command line reaches the workspace file only once the
  // page has started and listens to the menu.
  await waitFor('the note in the workspace', () => tabNamed('note.md'));

  // The new draft takes the focus; its checkpoint shows it is there before
  // keys are typed into it.
  await x.key(window.id, 'ctrl+n');
  const { name } = await waitFor('the new draft in the workspace', draftTab);

  const known = [window.id];
  await x.key(window.id, ...keysFor('/image'), 'Return');
  try {
    const panel = await waitForPanel(x, child.pid, known);
    await finishPanel(x, child.pid, panel.id, keysFor(picturePath), 'Return');
  } catch (error) {
    error.message += `\n${await describeScreen(x, child.pid, display.name, 'media-chooser')}`;
    throw error;
  }

  const id = createHash('sha256').update(png).digest('hex');
  const draft = await waitFor('the draft with its picture', () => {
    const tab = tabNamed(name);
    return tab?.media?.length ? tab : null;
  });
  assert.deepEqual(draft.media, [{ id, name: 'harbour.png', type: 'image/png', kind: 'image' }]);
  assert.equal(draft.source, '\n\n![harbour.png](<./assets/harbour.png>)\n');
  assert.deepEqual(readdirSync(join(dataDir, 'draft-media')), [id]);
  assert.deepEqual(readFileSync(join(dataDir, 'draft-media', id)), png);

  await x.close(window.id);
  assert.equal(await waitFor('the app to exit', () => exitCode, (code) => code !== null), 0);
  child = null;
  assert.deepEqual(tabNamed(name).media, draft.media);

  restarted = await launchApp(display.name, { dataHome });
  const shown = await waitInPage(restarted.session, 'the picture after the restart', `
    const image = document.querySelector('#content img.wm-media');
    const active = document.querySelector('#tabs .tab.active .tab-name')?.title;
    return image?.complete && image.naturalWidth > 0 ? { active, alt: image.alt } : null;`);
  assert.deepEqual(shown, { active: name, alt: 'harbour.png' });
});
