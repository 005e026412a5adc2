// The rubric's file form, rubric.md in an assignment workspace.
import { splitFrontmatter } from '../frontmatter';
import { cleanText, formatPoints, normaliseRubric, rubricNumber, type Rubric } from './model';

/** The rubric file reader's failure; its message is shown as it stands. */
export class RubricFileError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RubricFileError';
  }
}

function yamlValue(value: string): string {
  if (value === '') return '""';
  const needsQuotes = /^[\s>|*&!%`{[\]}#@-]/.test(value) || /[:#]/.test(value) || /\s$/.test(value);
  return needsQuotes ? '"' + value.replace(/\\/g, '\\\\').replace(/"/g, '\\"') + '"' : value;
}

export function rubricToMarkdown(rubric: Rubric, options: { title?: string; note?: string } = {}): string {
  const lines = [
    '---',
    'tags: [lumora, rubric]',
    'source: ' + yamlValue(rubric.source),
    'unit: ' + yamlValue(rubric.unit),
    ...(rubric.assessmentId ? ['assessmentId: ' + yamlValue(rubric.assessmentId)] : []),
    'totalPoints: ' + formatPoints(rubric.totalPoints),
    'criteria: ' + rubric.criteria.length,
    '---',
    '',
  ];
  const title = cleanText(options.title ?? '');
  lines.push(title ? `# Rubric: ${title}` : '# Rubric', '');
  if (options.note) lines.push(options.note, '');
  for (const c of rubric.criteria) {
    lines.push(`## ${c.name}`, `- id: \`${c.id}\``, `- points: ${formatPoints(c.points)}`);
    if (c.description) lines.push(`- description: ${c.description}`);
    lines.push('');
    for (const b of c.bands) {
      lines.push(
        `- **${b.label}** (${formatPoints(b.points)} pts)` + (b.description ? `: ${b.description}` : ':'),
      );
    }
    lines.push('');
  }
  return lines.join('\n').replace(/\n+$/, '') + '\n';
}

function unquote(value: string): string {
  const v = value.trim();
  if (v.length >= 2 && v.startsWith('"') && v.endsWith('"'))
    return v.slice(1, -1).replace(/\\(["\\])/g, '$1');
  if (v.length >= 2 && v.startsWith("'") && v.endsWith("'")) return v.slice(1, -1);
  return v;
}

const bandLine = /^- \*\*(.*)\*\* \((-?\d+(?:\.\d+)?) pts?\)(?::[ \t]*(.*))?$/;

export function rubricFromMarkdown(text: string): Rubric {
  if (String(text ?? '').trim() === '') throw new RubricFileError('That rubric file is empty.');
  const { frontmatter, body } = splitFrontmatter(String(text).replace(/\r\n?/g, '\n'));
  const fm: Record<string, string> = {};
  for (const line of frontmatter.split('\n')) {
    const m = /^([A-Za-z_][A-Za-z0-9_-]*):(.*)$/.exec(line);
    if (m && !(m[1] in fm)) fm[m[1]] = unquote(m[2]);
  }
  type Draft = { id?: string; name: string; points?: string; description?: string; bands: object[] };
  const criteria: Draft[] = [];
  let current: Draft | null = null;
  for (const line of body.split('\n')) {
    const heading = /^##[ \t]+(.*)$/.exec(line);
    if (heading) {
      current = { name: heading[1], bands: [] };
      criteria.push(current);
      continue;
    }
    if (!current) continue;
    const band = bandLine.exec(line);
    if (band) {
      current.bands.push({ label: band[1], points: band[2], description: band[3] ?? '' });
      continue;
    }
    const field = /^- (id|points|description):[ \t]*(.*)$/.exec(line);
    if (!field) continue;
    if (field[1] === 'id') current.id = field[2].trim().replace(/^`+|`+$/g, '');
    else if (field[1] === 'points') current.points = field[2];
    else current.description = field[2];
  }
  if (criteria.length === 0) throw new RubricFileError('No rubric criteria found in that file.');
  return normaliseRubric(
    { criteria },
    {
      source: fm.source,
      unit: fm.unit ?? '',
      assessmentId: fm.assessmentId,
      totalPoints: rubricNumber(fm.totalPoints),
    },
  );
}
