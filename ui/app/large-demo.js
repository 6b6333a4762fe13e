// The generated large-document example: 120000 numbered lines.
import { newDocument, openDoc } from './documents.js';
import { shell } from './state.js';

const demoLines = 120000;

export function makeLargeDemo() {
  const existing = [...shell.docs.values()].find((doc) => doc.demo);
  if (existing) {
    openDoc(existing.id);
    return;
  }
  const lines = [];
  for (let n = 1; n <= demoLines; n += 1) {
    lines.push(`${String(n).padStart(6, '0')}  Vessa local indexing sample · viewport ${(n - 1) % 64}\n`);
  }
  openDoc(newDocument('大文件示例.txt', lines.join(''), { demo: true }).id);
}
