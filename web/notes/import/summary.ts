// The sentences an import shows: what was left out, and what a run did.
import { words } from '../../platform/words';
import type { Skipped } from './filter';

const n = (count: number) => count.toLocaleString('en-AU');
export const filesText = (count: number) => `${n(count)} ${count === 1 ? 'file' : 'files'}`;

export function leftOutCount(s: Skipped): number {
  const types = Object.values(s.types).reduce((a, b) => a + b, 0);
  return s.hidden + s.packages + s.cloud + types + s.big.length + s.empty + s.unsafe + s.over;
}

const firstNames = (names: readonly string[]) =>
  names.slice(0, 3).join(', ') + (names.length > 3 ? ` and ${names.length - 3} more` : '');

export function leftOutLines(s: Skipped): string[] {
  const lines: string[] = [];
  const one = (count: number, single: string, many: string) => `${n(count)} ${count === 1 ? single : many}`;
  if (s.cloud) lines.push(`${one(s.cloud, 'file is', 'files are')} ${words.cloudNotHere}`);
  const types = Object.entries(s.types).sort((a, b) => b[1] - a[1]);
  const typeCount = types.reduce((a, [, c]) => a + c, 0);
  if (typeCount) {
    const shown = types
      .slice(0, 6)
      .map(([ext, c]) => (ext === 'no extension' ? `${n(c)} with no extension` : `${n(c)} .${ext}`))
      .join(', ');
    const more = types.length > 6 ? ` and ${types.length - 6} more kinds` : '';
    lines.push(
      `${one(typeCount, 'file is a kind', 'files are kinds')} Lumora does not bring in (${shown}${more}).`,
    );
  }
  if (s.big.length)
    lines.push(`${one(s.big.length, 'file is', 'files are')} over 64 MB: ${firstNames(s.big)}.`);
  if (s.packages)
    lines.push(
      `${one(s.packages, 'file is', 'files are')} inside a Keynote, Pages or Numbers package. Export the document as a PDF, or save it as a single file, and bring that in.`,
    );
  if (s.hidden)
    lines.push(
      `${one(s.hidden, 'system or hidden file was', 'system or hidden files were')} skipped (.DS_Store, .git, node_modules and the like).`,
    );
  if (s.empty) lines.push(`${one(s.empty, 'empty file was', 'empty files were')} skipped.`);
  if (s.unsafe) lines.push(`${one(s.unsafe, 'file has', 'files have')} a name Lumora will not write.`);
  if (s.over)
    lines.push(
      `Lumora brings in 500 files at a time. ${n(s.over)} ${s.over === 1 ? 'more was' : 'more were'} not added: import these, then choose the folder again for the rest. Files already imported are recognised and left alone.`,
    );
  return lines;
}

export interface RunCounts {
  written: { unit: string | null; inWeek: boolean }[];
  there: number;
  failed: number;
}

export function toastText(c: RunCounts): string {
  const ok = c.written.length + c.there;
  return c.failed ? `${n(ok)} imported, ${n(c.failed)} failed` : `${filesText(ok)} imported`;
}

export function summaryHeading(c: RunCounts): string {
  const inUnits = c.written.filter((w) => w.unit);
  const units = new Set(inUnits.map((w) => w.unit));
  const loose = c.written.length - inUnits.length;
  const weeks = c.written.filter((w) => w.inWeek).length;
  const parts: string[] = [];
  if (inUnits.length)
    parts.push(`${filesText(inUnits.length)} into ${units.size} ${units.size === 1 ? 'unit' : 'units'}`);
  if (loose)
    parts.push(
      inUnits.length ? `${n(loose)} in Notes with no unit` : `${filesText(loose)} in Notes with no unit`,
    );
  if (weeks) parts.push(`${n(weeks)} into weeks`);
  if (c.there) parts.push(`${n(c.there)} already there`);
  if (c.failed) parts.push(`${n(c.failed)} failed`);
  return parts.length ? parts.join(', ') : 'Nothing was imported';
}
