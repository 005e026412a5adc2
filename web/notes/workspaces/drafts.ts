// The student's draft and its dated snapshots in "versions".
import { splitFrontmatter } from '../frontmatter';
import { invalidateNotesIndex } from '../stale';
import { abs, ensureFolder, listDir, readText, writeNew, type Folder } from './files';
import { frontmatterNumber, frontmatterText, quoted, readFrontmatter, withFrontmatter } from './frontmatter';
import { locateWorkspace, type Located, type WorkspaceRef } from './locate';
import { isoNow, sydneyDate, WorkspaceError, wordCount } from './naming';

export interface Snapshot {
  path: string;
  name: string;
  date: string;
  seq: number;
  taken: string | null;
  words: number | null;
}

/** A date written YYYY-MM-DD that names a real day. */
export function isCalendarDate(y: string, m: string, d: string): boolean {
  const at = new Date(Date.UTC(Number(y), Number(m) - 1, Number(d)));
  return (
    at.getUTCFullYear() === Number(y) && at.getUTCMonth() === Number(m) - 1 && at.getUTCDate() === Number(d)
  );
}

const snapshotName = /^draft-(\d{4})-(\d{2})-(\d{2})(?:-(\d+))?\.md$/;

export const bodyOf = (text: string): string => splitFrontmatter(text).body;

/** The draft snapshots of a workspace, oldest first; files of another name are left out. */
export async function listSnapshots(ws: Located): Promise<Snapshot[]> {
  const out: Snapshot[] = [];
  for (const e of await listDir(ws, `${ws.dir}/versions`)) {
    const m = snapshotName.exec(e.name);
    if (!e.isFile || !m || !isCalendarDate(m[1], m[2], m[3])) continue;
    const path = `${ws.dir}/versions/${e.name}`;
    const fm = readFrontmatter(await readText(ws, path));
    out.push({
      path,
      name: e.name,
      date: `${m[1]}-${m[2]}-${m[3]}`,
      seq: m[4] ? Number(m[4]) : 1,
      taken: frontmatterText(fm, 'taken'),
      words: frontmatterNumber(fm, 'words'),
    });
  }
  return out.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.seq - b.seq));
}

async function takeSnapshot(ws: Located, force: boolean) {
  const draftPath = `${ws.dir}/draft.md`;
  const draft = await readText(ws, draftPath);
  if (draft.trim() === '') throw new WorkspaceError('There is nothing in the draft to snapshot');
  const existing = await listSnapshots(ws);
  const newest = existing[existing.length - 1];
  if (!force && newest && bodyOf(await readText(ws, newest.path)) === draft.replace(/^[\r\n]+/, '')) {
    return { path: newest.path, created: false, snapshot: newest };
  }
  const date = sydneyDate();
  const used = new Set(existing.filter((s) => s.date === date).map((s) => s.seq));
  let seq = 1;
  while (used.has(seq)) seq++;
  const name = seq === 1 ? `draft-${date}.md` : `draft-${date}-${seq}.md`;
  const taken = isoNow();
  const words = wordCount(bodyOf(draft));
  await ensureFolder(ws, `${ws.dir}/versions`);
  const path = `${ws.dir}/versions/${name}`;
  await writeNew(
    ws,
    path,
    withFrontmatter(
      [
        ['tags', '[lumora, snapshot]'],
        ['unit', quoted(ws.unit)],
        ['assignment', quoted(ws.name)],
        ['snapshot_of', quoted('draft.md')],
        ['taken', quoted(taken)],
        ['date', quoted(date)],
        ['words', String(words)],
      ],
      draft,
    ),
  );
  invalidateNotesIndex();
  return { path, created: true, snapshot: { path, name, date, seq, taken, words } };
}

/** Keeps the draft as it stands in "versions"; the newest snapshot is reused when it is the same. */
export async function snapshotDraft(
  ref: WorkspaceRef,
  options: { force?: boolean } = {},
): Promise<{ path: string; created: boolean; snapshot: Snapshot }> {
  return takeSnapshot(await locateWorkspace(ref), options.force === true);
}

/** Replaces the draft; what was there before is kept as a snapshot first. */
export async function writeDraft(
  ref: WorkspaceRef,
  text: unknown,
  options: { snapshot?: boolean } = {},
): Promise<{ path: string; snapshot: string | null; words: number }> {
  if (typeof text !== 'string') throw new WorkspaceError('Nothing to save');
  const ws = await locateWorkspace(ref);
  const path = `${ws.dir}/draft.md`;
  let snapshot: string | null = null;
  if (options.snapshot !== false) {
    const current = await readText(ws, path);
    if (current.trim() !== '' && current !== text) snapshot = (await takeSnapshot(ws, false)).path;
  }
  await writeDraftText(ws, path, text);
  invalidateNotesIndex();
  return { path, snapshot, words: wordCount(bodyOf(text)) };
}

async function writeDraftText(f: Folder, path: string, text: string) {
  await f.fs.writeTextFile(abs(f, path), text);
}
