// CPU time and memory of a process and everything it started (the web, network and GPU
// processes), read from /proc.
import { readdirSync, readFileSync } from 'node:fs';
import { spawn } from 'node:child_process';

const tick = 100; // USER_HZ on Linux

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const f = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(f[1]), cpu: Number(f[11]) + Number(f[12]) };
  } catch {
    return null;
  }
}

/** The process and all of its descendants. */
export function tree(root) {
  const parent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const s = stat(name);
    if (s) parent.set(Number(name), s.ppid);
  }
  const out = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent)
      if (!out.has(pid) && out.has(ppid)) {
        out.add(pid);
        grew = true;
      }
  }
  return [...out];
}

/** Seconds of CPU the tree has used so far. */
export function cpuSeconds(pids) {
  return pids.reduce((sum, pid) => sum + (stat(pid)?.cpu ?? 0), 0) / tick;
}

/** The share of one core the tree uses over `ms`. */
export async function cpuShare(root, ms) {
  const pids = tree(root);
  const before = cpuSeconds(pids);
  const start = performance.now();
  await new Promise((r) => setTimeout(r, ms));
  const after = cpuSeconds(tree(root));
  return (after - before) / ((performance.now() - start) / 1000);
}

// One process's proportional set size and private memory in MiB, or null once it is gone.
function memoryOf(pid) {
  let text;
  try {
    text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  } catch {
    return null;
  }
  const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
  return { pss: kib('Pss') / 1024, private: (kib('Private_Clean') + kib('Private_Dirty')) / 1024 };
}

/** The memory the tree holds in MiB: the proportional set size (pages shared between processes
 * counted once among them) and the private part alone, which other programs on the machine that
 * map the same libraries cannot move. */
export function memoryMiB(root) {
  const sum = { pss: 0, private: 0 };
  for (const pid of tree(root)) {
    const m = memoryOf(pid);
    if (!m) continue;
    sum.pss += m.pss;
    sum.private += m.private;
  }
  return sum;
}

/** The private memory in MiB of each process of the tree by its name, so a rise can be placed in
 * the app's own process or in one of its web processes. */
export function privateByProcess(root) {
  const out = {};
  for (const pid of tree(root)) {
    const m = memoryOf(pid);
    let name;
    try {
      name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    } catch {
      continue;
    }
    if (m) out[name] = (out[name] ?? 0) + m.private;
  }
  return out;
}

/** The process of the app that WebKitWebDriver started: its only child that is not a helper. */
export function appPid(driverPid) {
  return tree(driverPid).find((pid) => {
    if (pid === driverPid) return false;
    return stat(pid)?.ppid === driverPid;
  });
}

/** A bare WebKitGTK window (the system's MiniBrowser) on a page, for the baselines. */
export function bareWebView(url, env = process.env) {
  const child = spawn('/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', ['--geometry=1440x900', url], {
    env,
    stdio: 'ignore',
  });
  return child;
}

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
