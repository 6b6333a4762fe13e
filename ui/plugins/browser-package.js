// The formatter package in browser mode: fetched from the page's own site,
// checked against the catalog and kept in localStorage.
import { formatSlot } from './slots.js';

const downloadLimit = 12_000;

export const browserCacheKey = () => `vessa-markdown-formatter-sha${formatSlot.descriptor.sha256}`;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The package text, once its size and digest match the catalog.
async function verified(bytes) {
  const { bytes: size, sha256 } = formatSlot.descriptor;
  if (!crypto.subtle || bytes.byteLength !== size) throw new Error('插件包大小或环境无效');
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== sha256) throw new Error('插件包校验失败');
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

// The page's policy lets it reach only its own site, so the package comes
// from the registry folder beside the page.
export async function installBrowserPackage() {
  if (location.protocol !== 'http:' && location.protocol !== 'https:') throw new Error('请通过本机站点预览地址安装');
  const address = new URL(`../registry/${formatSlot.descriptor.file}`, location.href);
  const response = await fetch(address, { redirect: 'error', signal: AbortSignal.timeout(downloadLimit) });
  if (!response.ok) throw new Error('插件目录不可用');
  const text = await verified(await response.arrayBuffer());
  localStorage.setItem(browserCacheKey(), text);
}

export function removeBrowserPackage() {
  localStorage.removeItem(browserCacheKey());
}

// Stored text can be altered by anything on the same site, so it is checked
// again before it runs.
export async function browserPackageText() {
  const text = localStorage.getItem(browserCacheKey());
  if (text === null) throw new Error('请先安装格式化文本');
  return verified(new TextEncoder().encode(text));
}
