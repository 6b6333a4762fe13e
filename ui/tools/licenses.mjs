// The license notice of the writing bundle: every package whose code esbuild
// put into it, with its version and license text, sorted by name.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';

const licenseFile = /^(licen[cs]e|copying)(\.(md|txt))?$/i;

// "node_modules/@scope/name/dist/index.js" → "node_modules/@scope/name"; the
// last node_modules segment wins for nested installs.
function packageDir(input) {
  const parts = input.split('/');
  const at = parts.lastIndexOf('node_modules');
  if (at < 0) return null;
  const segments = parts[at + 1].startsWith('@') ? 2 : 1;
  return parts.slice(0, at + 1 + segments).join('/');
}

async function describe(root, dir) {
  const absolute = path.join(root, dir);
  const { name, version } = JSON.parse(await readFile(path.join(absolute, 'package.json'), 'utf8'));
  const file = (await readdir(absolute)).filter((entry) => licenseFile.test(entry)).sort()[0];
  if (!file) throw new Error(`${name} ${version}: no license file in ${dir}`);
  const text = (await readFile(path.join(absolute, file), 'utf8')).replace(/\r\n?/g, '\n').trimEnd();
  return { name, version, text };
}

export async function licenseNotice(root, inputs) {
  const dirs = [...new Set(inputs.map(packageDir).filter(Boolean))];
  const packages = await Promise.all(dirs.map((dir) => describe(root, dir)));
  packages.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  const rule = '='.repeat(72);
  const sections = packages.map(({ name, version, text }) => `${rule}\n${name} ${version}\n${rule}\n\n${text}\n`);
  return `Third-party software bundled in writing/bundle.js\n\n${sections.join('\n')}`;
}
