// The workspace's rubric.md: reading either of its two layouts, and replacing it with the
// earlier text kept in "versions".
import { splitFrontmatter } from '../frontmatter';
import { rubricFromMarkdown, rubricToMarkdown } from '../rubric/file';
import { normaliseRubric, rubricNumber, type Rubric } from '../rubric/model';
import { invalidateNotesIndex } from '../stale';
import { abs, ensureFolder, pathExists, readText, writeNew } from './files';
import { frontmatterText, readFrontmatter } from './frontmatter';
import { locateWorkspace, type WorkspaceRef } from './locate';
import { ASSIGNMENT_NOTE, sydneyDate, WorkspaceError } from './naming';

/** The layout rubric files had before: a numbered heading per criterion over a table of bands. */
function rubricFromTables(text: string, unit: string): Rubric | null {
  const { frontmatter, body } = splitFrontmatter(text.replace(/\r\n?/g, '\n'));
  const fm: Record<string, string> = {};
  for (const line of frontmatter.split('\n')) {
    const m = /^([A-Za-z_][A-Za-z0-9_-]*):(.*)$/.exec(line);
    if (m && !(m[1] in fm)) fm[m[1]] = m[2].trim().replace(/^["']|["']$/g, '');
  }
  type Draft = {
    name: string;
    points: number | null;
    bands: { label: string; points: number; description: string }[];
  };
  const criteria: Draft[] = [];
  let current: Draft | null = null;
  for (const line of body.split('\n')) {
    const heading = /^##\s*\d+\.\s*(.*?)(?:\s*\((\d+(?:\.\d+)?)\s*pts\))?\s*$/.exec(line);
    if (heading) {
      current = { name: heading[1], points: heading[2] !== undefined ? Number(heading[2]) : null, bands: [] };
      criteria.push(current);
      continue;
    }
    if (!current || !line.trim().startsWith('|')) continue;
    const cells = line
      .trim()
      .replace(/^\|/, '')
      .replace(/(?<!\\)\|$/, '')
      .split(/(?<!\\)\|/)
      .map((c) => c.trim().replace(/\\\|/g, '|'))
      .map((c) => (c === '-' ? '' : c));
    if (cells.length < 3) continue;
    if (cells.every((c) => /^:?-{3,}:?$/.test(c) || c === '')) continue;
    if (cells[0] === 'Band' && cells[1] === 'Points') continue;
    current.bands.push({
      label: cells[0] || `Band ${current.bands.length + 1}`,
      points: rubricNumber(cells[1]) ?? 0,
      description: cells[2],
    });
  }
  if (!criteria.some((c) => c.bands.length > 0)) return null;
  const stated = rubricNumber(fm.points_possible);
  return normaliseRubric(
    { criteria: criteria.map((c) => ({ ...c, points: c.points || null })) },
    { source: 'canvas', unit, totalPoints: stated },
  );
}

/** A rubric file's rubric, in whichever layout it was written; null for none. */
export function readRubric(text: string, unit = ''): Rubric | null {
  if (String(text ?? '').trim() === '') return null;
  let first: Rubric | null = null;
  try {
    first = rubricFromMarkdown(text);
  } catch {
    first = null;
  }
  if (first && !first.unit) first = { ...first, unit };
  if (first && first.criteria.some((c) => c.bands.length > 0)) return first;
  return rubricFromTables(text, unit) ?? (first && first.criteria.length > 0 ? first : null);
}

/** Replaces rubric.md; a rubric that was there is kept in "versions" first. */
export async function writeWorkspaceRubric(
  ref: WorkspaceRef,
  rubric: Rubric,
): Promise<{ path: string; snapshot: string | null }> {
  if (!rubric || !Array.isArray(rubric.criteria) || rubric.criteria.length === 0) {
    throw new WorkspaceError('That rubric has no criteria');
  }
  const ws = await locateWorkspace(ref);
  const path = `${ws.dir}/rubric.md`;
  const normal = normaliseRubric(rubric);
  const fm = readFrontmatter(await readText(ws, `${ws.dir}/${ASSIGNMENT_NOTE}`));
  const text = rubricToMarkdown(
    { ...normal, unit: normal.unit || ws.unit },
    { title: frontmatterText(fm, 'title') ?? ws.name },
  );
  const current = await readText(ws, path);
  if (current === text) return { path, snapshot: null };
  let snapshot: string | null = null;
  if (current.trim() !== '') {
    await ensureFolder(ws, `${ws.dir}/versions`);
    const date = sydneyDate();
    for (let n = 1; snapshot === null; n++) {
      const candidate = `${ws.dir}/versions/rubric-${date}${n === 1 ? '' : `-${n}`}.md`;
      if (!(await pathExists(ws, candidate))) snapshot = candidate;
    }
    await writeNew(ws, snapshot, current);
  }
  await ws.fs.writeTextFile(abs(ws, path), text);
  invalidateNotesIndex();
  return { path, snapshot };
}
