// Reading a rubric out of pasted or extracted text, with the problems found on the way.
import { cleanText, formatPoints, normaliseRubric, type Rubric, type RubricSource } from './model';
import { bandLabel, isBandWord, pointsInBandCell, pointsInText } from './points';

export type RubricProblemKind =
  | 'no-bands'
  | 'missing-band-points'
  | 'missing-criterion-points'
  | 'no-criteria'
  | 'total-mismatch'
  | 'no-band-labels'
  | 'unparsed';

export interface RubricProblem {
  kind: RubricProblemKind;
  message: string;
  criterion?: string;
  line?: number;
  text?: string;
}

export interface PastedRubric {
  rubric: Rubric;
  issues: RubricProblem[];
  unparsed: string[];
}

interface Draft {
  name: string;
  points: number | null;
  description: string;
  bands: { label: string; points: number | null; description: string }[];
}

const criterionWord =
  /criteri|component|element|category|section|item|question|outcome|descriptor|standard|aspect|dimension|marking/i;
const titleLine =
  /^[^:]{0,60}?\b(?:marking\s+(?:guide|criteria|scheme|rubric)|rubric|assessment\s+criteria|criteria)\s*:?\s*$/i;

function statedTotal(lines: string[]): number | null {
  for (const line of lines) {
    const m = /^\s*(?:total|overall|maximum|max)\b\D{0,24}?(\d+(?:\.\d+)?)/i.exec(line);
    if (m) return Number(m[1]);
  }
  return null;
}

export function parsePastedRubric(
  text: string,
  options: { totalPoints?: number | null; source?: RubricSource; unit?: string; assessmentId?: string } = {},
): PastedRubric {
  const lines = String(text ?? '')
    .replace(/\r\n?/g, '\n')
    .split('\n');
  const stated = typeof options.totalPoints === 'number' ? options.totalPoints : statedTotal(lines);
  const issues: RubricProblem[] = [];
  const unparsed: string[] = [];
  const drafts: Draft[] = [];
  const notUnderstood = (message: string, line: number, raw: string) => {
    issues.push({ kind: 'unparsed', message, line, text: raw });
    unparsed.push(raw);
  };

  const tabbed = lines.filter((l) => l.trim() !== '' && l.includes('\t')).length >= 2;
  if (tabbed) readTable(lines, drafts, issues, notUnderstood);
  else readLines(lines, drafts, notUnderstood);

  const rubric = normaliseRubric(
    {
      criteria: drafts.map((d) => ({
        name: d.name,
        points: d.points,
        description: d.description,
        bands: d.bands.map((b) => ({ ...b, points: b.points ?? 0 })),
      })),
    },
    {
      source: options.source ?? 'pasted',
      unit: options.unit ?? '',
      assessmentId: options.assessmentId,
      totalPoints: stated,
    },
  );
  drafts.forEach((d, i) => {
    const name = rubric.criteria[i].name;
    if (d.bands.length === 0) {
      issues.push({ kind: 'no-bands', message: `No bands found for "${name}".`, criterion: name });
    }
    d.bands.forEach((b, j) => {
      if (b.points !== null) return;
      const label = cleanText(b.label) || `Band ${j + 1}`;
      issues.push({
        kind: 'missing-band-points',
        message: `Band "${label}" of "${name}" has no points; it was stored as 0.`,
        criterion: name,
      });
    });
    if (d.points === null) {
      const top = rubric.criteria[i].bands[0]?.points ?? 0;
      issues.push({
        kind: 'missing-criterion-points',
        message:
          top > 0
            ? `No points given for "${name}"; taken from its highest band (${formatPoints(top)}).`
            : `No points given for "${name}"; stored as 0.`,
        criterion: name,
      });
    }
  });
  if (rubric.criteria.length === 0) {
    issues.push({ kind: 'no-criteria', message: 'No rubric criteria could be read out of that text.' });
  }
  if (stated !== null && rubric.criteria.length > 0) {
    const sum = rubric.criteria.reduce((s, c) => s + c.points, 0);
    if (Math.abs(sum - stated) > 0.01) {
      issues.push({
        kind: 'total-mismatch',
        message: `The text says the total is ${formatPoints(stated)} but the criteria add up to ${formatPoints(sum)}.`,
      });
    }
  }
  return { rubric, issues, unparsed };
}

type NotUnderstood = (message: string, line: number, raw: string) => void;

function readTable(lines: string[], drafts: Draft[], issues: RubricProblem[], notUnderstood: NotUnderstood) {
  const rows = lines
    .map((raw, i) => ({ raw, line: i + 1, cells: raw.split('\t').map(cleanText) }))
    .filter((r) => r.raw.trim() !== '');
  const first = rows[0];
  const isHeader =
    first !== undefined &&
    first.cells.length >= 2 &&
    (first.cells[0] === '' ||
      criterionWord.test(first.cells[0]) ||
      first.cells.slice(1).filter((c) => c !== '' && isBandWord(pointsInText(c).rest)).length >= 2);
  const columns: { label: string; points: number | null }[] = [];
  if (isHeader) {
    for (const cell of first.cells.slice(1)) {
      const p = pointsInText(cell);
      columns.push({ label: bandLabel(p.rest), points: p.points });
    }
  } else {
    issues.push({
      kind: 'no-band-labels',
      message: 'That table has no header row, so the bands were numbered instead of named.',
    });
  }
  for (const row of isHeader ? rows.slice(1) : rows) {
    const { cells } = row;
    if (cells.every((c) => c === '')) continue;
    if (cells[0] === '') {
      notUnderstood('A table row had no criterion name.', row.line, cells.join(' | '));
      continue;
    }
    if (/^total/i.test(cells[0])) continue;
    const head = pointsInText(cells[0]);
    const draft: Draft = { name: head.rest, points: head.points, description: '', bands: [] };
    cells.slice(1).forEach((cell, j) => {
      const column = columns[j];
      if (cell === '' && !column?.label) return;
      const own = cell === '' ? { points: null, rest: '' } : pointsInBandCell(cell);
      draft.bands.push({
        label: column?.label || `Band ${j + 1}`,
        points: own.points ?? column?.points ?? null,
        description: own.rest,
      });
    });
    drafts.push(draft);
  }
}

function readLines(lines: string[], drafts: Draft[], notUnderstood: NotUnderstood) {
  let current: Draft | null = null;
  const start = (name: string, points: number | null, description = '') => {
    current = { name, points, description, bands: [] };
    drafts.push(current);
  };
  lines.forEach((raw, i) => {
    const line = cleanText(raw);
    if (line === '' || /^[-=_*\s]+$/.test(line) || /^total/i.test(line) || titleLine.test(line)) return;
    const heading = /^#{1,6}\s+(.*)$/.exec(line);
    if (heading) {
      const p = pointsInText(heading[1]);
      start(p.rest, p.points);
      return;
    }
    const bullet = /^(?:[-*\u2022\u00b7\u25cf])\s*/.exec(line);
    const content = bullet ? line.slice(bullet[0].length) : line;
    const colon = content.indexOf(':');
    const after = colon >= 1 && colon <= 70 ? content.slice(colon + 1).trim() : '';
    const cur = current as Draft | null;
    if (after !== '') {
      const p = pointsInText(content.slice(0, colon));
      const label = bandLabel(p.rest);
      if (label !== '' && (bullet || isBandWord(label) || (cur !== null && cur.bands.length > 0))) {
        if (cur === null) notUnderstood('A band line appeared before any criterion.', i + 1, raw);
        else cur.bands.push({ label, points: p.points, description: after });
        return;
      }
      start(label || p.rest, p.points, after);
      return;
    }
    const p = pointsInText(content);
    if (p.points !== null && p.rest !== '') start(p.rest, p.points);
    else if (!bullet && cur !== null && cur.bands.length === 0) {
      cur.description = cur.description ? `${cur.description} ${content}` : content;
    } else if (!bullet && cur === null && Array.from(content).length <= 90) start(content, null);
    else notUnderstood('Could not tell whether this line is a criterion or a band.', i + 1, raw);
  });
}
