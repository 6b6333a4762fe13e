// A process and all its descendants, from /proc: their memory, and the
// threads whose CPU time the benches sample.
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { basename } from 'node:path';

// A /proc file's text, or null once its process or thread has ended.
export function readProc(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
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
    const stat = readProc(`/proc/${entry}/stat`);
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
    rssKiB: kilobytes(readProc(`/proc/${pid}/status`), 'VmRSS'),
    pssKiB: kilobytes(readProc(`/proc/${pid}/smaps_rollup`), 'Pss'),
  }));
}

// [{pid, name, tid, dir}] for every thread of `root` and the processes below
// it; `dir` is the thread's /proc folder.
export function treeThreadDirs(root) {
  const threads = [];
  for (const { pid, name } of descendants(root)) {
    let tasks;
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tasks) threads.push({ pid, name, tid, dir: `/proc/${pid}/task/${tid}` });
  }
  return threads;
}
