// Memory of a process and all its descendants, from /proc.
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { basename } from 'node:path';

function read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null; // the process ended meanwhile
  }
}

// The parent pid follows the command name, which sits in parentheses and may
// itself hold spaces or ')'.
function parentPid(stat) {
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

// The program's file name: the command name in stat is cut at 15 characters.
function programName(pid) {
  try {
    return basename(readlinkSync(`/proc/${pid}/exe`));
  } catch {
    return '?';
  }
}

function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = read(`/proc/${entry}/stat`);
    if (!stat) continue;
    const ppid = parentPid(stat);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(entry));
  }
  const tree = [];
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    tree.push({ pid, name: programName(pid) });
    pending.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function kilobytes(text, key) {
  const match = text?.match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'));
  return match ? Number(match[1]) : 0;
}

// [{pid, name, rssKiB, pssKiB}] for `root` and every process below it.
export function treeMemory(root) {
  return descendants(root).map(({ pid, name }) => ({
    pid,
    name,
    rssKiB: kilobytes(read(`/proc/${pid}/status`), 'VmRSS'),
    pssKiB: kilobytes(read(`/proc/${pid}/smaps_rollup`), 'Pss'),
  }));
}
