// Saved estimated-marking runs, one Markdown file per run in "marking", and reading them back.
import { invalidateNotesIndex } from '../stale';
import { ensureFolder, listDir, readText, writeNew } from './files';
import {
  frontmatterNumber,
  frontmatterText,
  numberValue,
  quoted,
  readFrontmatter,
  withFrontmatter,
} from './frontmatter';
import { isCalendarDate, bodyOf } from './drafts';
import { locateWorkspace, type Located, type WorkspaceRef } from './locate';
import { AI_GENERATED_BY, blockText, finiteNumber, singleLine, sydneyDate, tableCell } from './naming';

export interface MarkingRunCriterion {
  criterion?: string;
  criterionId?: string;
  band?: string;
  points?: number | null;
  outOf?: number | null;
  evidence?: string[];
  missing?: string;
  fix?: string;
}

export interface MarkingRunInput {
  total?: number | null;
  outOf?: number | null;
  band?: string;
  estimatedIfFixed?: number | null;
  draftWords?: number | null;
  model?: string;
  notes?: string;
  priorities?: string[];
  criteria?: MarkingRunCriterion[];
}

export interface SavedRunCriterion {
  criterion: string;
  criterionId: string | null;
  band: string | null;
  points: number | null;
  outOf: number | null;
}

export interface SavedRun {
  path: string;
  name: string;
  run: number;
  date: string;
  total: number | null;
  outOf: number | null;
  percent: number | null;
  band: string | null;
  model: string | null;
  criteria: SavedRunCriterion[];
  priorities: string[];
}

const runName = /^(\d{4})-(\d{2})-(\d{2})-run(\d+)\.md$/;
const idForm = /^[A-Za-z0-9_:.-]{1,80}$/;

const withOutOf = (value: number | null, outOf: number | null): string =>
  value === null ? '' : outOf === null ? String(value) : `${value} / ${outOf}`;

export function markingRunText(
  ws: { unit: string; name: string },
  n: number,
  date: string,
  run: MarkingRunInput,
): string {
  const total = finiteNumber(run.total);
  const outOf = finiteNumber(run.outOf);
  const percent =
    total !== null && outOf !== null && outOf > 0 ? Math.round((total / outOf) * 1000) / 10 : null;
  const criteria = run.criteria ?? [];
  const priorities = (run.priorities ?? []).map((p) => blockText(p, 2000)).filter(Boolean);
  const notes = blockText(run.notes ?? '', 20_000);
  const lines = [
    `# Estimated mark: run ${n}`,
    '',
    'Estimated, not your mark. Marked as a strict UQBY marker; between bands, the lower band wins.',
    '',
    '| | |',
    '|---|---|',
    `| Estimated total | ${tableCell(withOutOf(total, outOf))} |`,
    `| Estimated band | ${tableCell(run.band)} |`,
    `| Estimated if fixed | ${tableCell(finiteNumber(run.estimatedIfFixed) ?? '')} |`,
    `| Criteria marked | ${criteria.length} |`,
    `| Model | ${tableCell(run.model)} |`,
    '',
  ];
  criteria.forEach((c, i) => {
    lines.push(`## ${i + 1}. ${singleLine(c.criterion) || `Criterion ${i + 1}`}`, '');
    if (typeof c.criterionId === 'string' && idForm.test(c.criterionId))
      lines.push(`<!-- criterion: ${c.criterionId} -->`);
    lines.push(`- **Band:** ${tableCell(c.band)}`);
    lines.push(`- **Points:** ${tableCell(withOutOf(finiteNumber(c.points), finiteNumber(c.outOf)))}`);
    const evidence = (c.evidence ?? []).map((e) => blockText(e, 1000)).filter(Boolean);
    if (evidence.length > 0) {
      lines.push('- **Evidence from the draft:**');
      for (const e of evidence) for (const line of e.split('\n')) lines.push(`  > ${line}`);
    }
    const missing = blockText(c.missing ?? '', 4000);
    if (missing) lines.push(`- **Missing for the next band:** ${missing}`);
    const fix = blockText(c.fix ?? '', 4000);
    if (fix) lines.push(`- **Fix:** ${fix}`);
    lines.push('');
  });
  if (priorities.length > 0) lines.push('## Top priorities', '', ...priorities.map((p) => `1. ${p}`), '');
  let body = lines.join('\n') + '\n';
  if (notes) body += `## Notes\n\n${notes}\n`;
  return withFrontmatter(
    [
      ['tags', '[lumora, marking]'],
      ['generated_by', quoted(AI_GENERATED_BY)],
      ['unit', quoted(ws.unit)],
      ['assignment', quoted(ws.name)],
      ['run', String(n)],
      ['date', quoted(date)],
      ['total', numberValue(total)],
      ['out_of', numberValue(outOf)],
      ['percent', numberValue(percent)],
      ['band', quoted(run.band ?? '')],
      ['criteria', String(criteria.length)],
      ['estimated_if_fixed', numberValue(finiteNumber(run.estimatedIfFixed))],
      ['draft_words', numberValue(finiteNumber(run.draftWords))],
      ['model', quoted(run.model ?? '')],
    ],
    body,
  );
}

const cellValue = (s: string): string | null => {
  const v = s.trim();
  return v === '' || v === '-' ? null : v.replace(/\\\|/g, '|');
};

export function readMarkingRun(path: string, name: string, text: string): SavedRun | null {
  const m = runName.exec(name);
  if (!m || !isCalendarDate(m[1], m[2], m[3])) return null;
  const fm = readFrontmatter(text);
  const run: SavedRun = {
    path,
    name,
    run: frontmatterNumber(fm, 'run') ?? Number(m[4]),
    date: frontmatterText(fm, 'date') ?? `${m[1]}-${m[2]}-${m[3]}`,
    total: frontmatterNumber(fm, 'total'),
    outOf: frontmatterNumber(fm, 'out_of'),
    percent: frontmatterNumber(fm, 'percent'),
    band: frontmatterText(fm, 'band'),
    model: frontmatterText(fm, 'model'),
    criteria: [],
    priorities: [],
  };
  let section: 'none' | 'criterion' | 'priorities' = 'none';
  let current: SavedRunCriterion | null = null;
  for (const line of bodyOf(text).split(/\r?\n/)) {
    if (line === '## Top priorities') {
      section = 'priorities';
      continue;
    }
    const heading = /^## (\d+)\. (.*)$/.exec(line);
    if (heading) {
      current = { criterion: heading[2], criterionId: null, band: null, points: null, outOf: null };
      run.criteria.push(current);
      section = 'criterion';
      continue;
    }
    if (line.startsWith('## ')) {
      section = 'none';
      continue;
    }
    if (section === 'priorities' && line.startsWith('1. ')) run.priorities.push(line.slice(3));
    if (section !== 'criterion' || !current) continue;
    const id = /^<!-- criterion: (.*) -->$/.exec(line);
    if (id) current.criterionId = id[1];
    else if (line.startsWith('- **Band:** ')) current.band = cellValue(line.slice('- **Band:** '.length));
    else if (line.startsWith('- **Points:** ')) {
      const [points, outOf] = line.slice('- **Points:** '.length).split('/');
      current.points = finiteNumber(points ?? '');
      current.outOf = finiteNumber(outOf ?? '');
    }
  }
  return run;
}

export async function listMarkingRuns(ws: Located): Promise<SavedRun[]> {
  const out: SavedRun[] = [];
  for (const e of await listDir(ws, `${ws.dir}/marking`)) {
    if (!e.isFile) continue;
    const path = `${ws.dir}/marking/${e.name}`;
    const run = runName.test(e.name) ? readMarkingRun(path, e.name, await readText(ws, path)) : null;
    if (run) out.push(run);
  }
  return out.sort((a, b) => a.run - b.run || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

/** Saves a marking run as the next numbered file of today's Sydney date. */
export async function saveMarkingRun(
  ref: WorkspaceRef,
  run: MarkingRunInput,
): Promise<{ path: string; run: number; date: string }> {
  const ws = await locateWorkspace(ref);
  const n = (await listMarkingRuns(ws)).reduce((max, r) => Math.max(max, r.run), 0) + 1;
  const date = sydneyDate();
  await ensureFolder(ws, `${ws.dir}/marking`);
  const path = `${ws.dir}/marking/${date}-run${n}.md`;
  await writeNew(ws, path, markingRunText(ws, n, date, run));
  invalidateNotesIndex();
  return { path, run: n, date };
}
