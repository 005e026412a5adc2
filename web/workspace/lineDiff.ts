// The line diff between a snapshot and the draft: the longest common subsequence of lines, with
// unchanged runs folded away from the changes.

export type DiffLine = { kind: 'same' | 'add' | 'del'; text: string };
export type DiffRow = DiffLine | { kind: 'fold'; count: number };

/** Past this many lines on either side the diff is the whole old text removed, the new added. */
export const diffLineLimit = 1200;

const linesOf = (text: string) => (text === '' ? [] : text.replace(/\r\n?/g, '\n').split('\n'));

export function lineDiff(before: string, after: string): DiffLine[] {
  const a = linesOf(before);
  const b = linesOf(after);
  if (a.length > diffLineLimit || b.length > diffLineLimit) {
    return [
      ...a.map((text) => ({ kind: 'del' as const, text })),
      ...b.map((text) => ({ kind: 'add' as const, text })),
    ];
  }
  // tail[i][j]: the longest common subsequence of a[i..] and b[j..].
  const w = b.length + 1;
  const tail = new Uint32Array((a.length + 1) * w);
  for (let i = a.length - 1; i >= 0; i--)
    for (let j = b.length - 1; j >= 0; j--)
      tail[i * w + j] =
        a[i] === b[j] ? tail[(i + 1) * w + j + 1] + 1 : Math.max(tail[(i + 1) * w + j], tail[i * w + j + 1]);
  const out: DiffLine[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    if (i < a.length && j < b.length && a[i] === b[j]) {
      out.push({ kind: 'same', text: a[i] });
      i++;
      j++;
    } else if (j >= b.length || (i < a.length && tail[(i + 1) * w + j] >= tail[i * w + j + 1])) {
      out.push({ kind: 'del', text: a[i++] });
    } else {
      out.push({ kind: 'add', text: b[j++] });
    }
  }
  return out;
}

/** Unchanged lines more than `context` lines away from any change fold into a count. */
export function foldDiff(lines: readonly DiffLine[], context = 2): DiffRow[] {
  const changed = lines.map((l) => l.kind !== 'same');
  const near = lines.map((_, i) => {
    for (let d = -context; d <= context; d++) if (changed[i + d]) return true;
    return false;
  });
  const out: DiffRow[] = [];
  let folded = 0;
  lines.forEach((l, i) => {
    if (l.kind === 'same' && !near[i]) {
      folded++;
      return;
    }
    if (folded) out.push({ kind: 'fold', count: folded });
    folded = 0;
    out.push(l);
  });
  if (folded) out.push({ kind: 'fold', count: folded });
  return out;
}

export const foldText = (n: number) => `${n} unchanged ${n === 1 ? 'line' : 'lines'}`;

export function diffCounts(lines: readonly DiffLine[]) {
  return {
    added: lines.filter((l) => l.kind === 'add').length,
    removed: lines.filter((l) => l.kind === 'del').length,
  };
}
