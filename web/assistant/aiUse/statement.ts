// The acknowledgement a student hands in, written from the AI-use log, and its file beside the
// work, rewritten only where Lumora's own text still stands.
import { monthNames } from '../../study/terms/dates';
import { readVaultText, writeVaultText } from '../../notes/vaultFiles';
import { modelDisplayName, providerOfUse, aiToolPublishers } from '../providers';
import { noteDateTime } from './log';

/** What the statement reads of a logged use. */
export interface StatementEntry {
  when: string;
  model: string;
  purpose: string;
  excerpt?: string | null;
  provider?: string | null;
}

/** A list joined with ", " and a final " and ". */
export function joinAnd(items: readonly string[]): string {
  if (items.length <= 1) return items.join('');
  return `${items.slice(0, -1).join(', ')} and ${items[items.length - 1]}`;
}

/** What a purpose reads as after "to": trailing punctuation and a leading "to " gone, small first letter. */
export function purposePhrase(purpose: string): string {
  let p = purpose
    .trim()
    .replace(/[.!?;:,]+$/, '')
    .trim();
  p = p.replace(/^to\s+/i, '');
  if (/^[A-Z][a-z]/.test(p) || /^A /.test(p)) p = p.charAt(0).toLowerCase() + p.slice(1);
  return p;
}

const sydneyDay = new Intl.DateTimeFormat('en-AU', {
  timeZone: 'Australia/Sydney',
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
});

function dayOf(iso: string): { y: number; m: number; d: number } {
  const p: Record<string, string> = {};
  for (const part of sydneyDay.formatToParts(new Date(iso))) p[part.type] = part.value;
  return { y: Number(p.year), m: Number(p.month), d: Number(p.day) };
}

/** "3, 5 and 9 March 2025", "3 March and 5 April 2025", "30 December 2024 and 2 January 2025". */
export function datesText(whens: readonly string[]): string {
  const days: { y: number; m: number; d: number }[] = [];
  for (const w of whens) {
    const day = dayOf(w);
    if (!days.some((x) => x.y === day.y && x.m === day.m && x.d === day.d)) days.push(day);
  }
  days.sort((a, b) => a.y - b.y || a.m - b.m || a.d - b.d);
  const years = [...new Set(days.map((x) => x.y))];
  return joinAnd(
    years.map((y) => {
      const inYear = days.filter((x) => x.y === y);
      const months = [...new Set(inYear.map((x) => x.m))];
      const text =
        months.length === 1
          ? `${joinAnd(inYear.map((x) => String(x.d)))} ${monthNames[months[0] - 1]}`
          : joinAnd(inYear.map((x) => `${x.d} ${monthNames[x.m - 1]}`));
      return `${text} ${y}`;
    }),
  );
}

export const offRecordText = (n: number) =>
  `Lumora did not log ${n === 1 ? 'one use' : `${n} uses`} made while incognito was on, so ${n === 1 ? 'it is' : 'they are'} not listed here. Add ${n === 1 ? 'it' : 'them'} yourself.`;

export interface StatementOptions {
  appendix?: boolean;
  /** Uses this session left unlogged because incognito was on. */
  offRecord?: number;
}

export function aiStatementText(
  assessment: { name?: string | null; unit?: string | null },
  entries: readonly StatementEntry[],
  options: StatementOptions = {},
): string {
  const missing = options.offRecord && options.offRecord > 0 ? offRecordText(options.offRecord) : '';
  if (!entries.length) return missing;
  const sorted = [...entries].sort((a, b) => Date.parse(a.when) - Date.parse(b.when));

  const tools = new Map<string, string[]>();
  for (const e of sorted) {
    const p = providerOfUse(e);
    const models = tools.get(p) ?? [];
    if (!models.includes(e.model)) models.push(e.model);
    tools.set(p, models);
  }
  const toolTexts = [...tools].map(([p, models]) => {
    const t = aiToolPublishers[p as keyof typeof aiToolPublishers];
    const names = models.map((m) => (modelDisplayName(m) === m ? m : `${modelDisplayName(m)} (${m})`));
    return `${t.name}, ${names.length > 1 ? 'versions' : 'version'} ${joinAnd(names)}, published by ${t.publisher} (${t.url})`;
  });

  const purposes: { phrase: string; whens: string[] }[] = [];
  for (const e of sorted) {
    const phrase = purposePhrase(e.purpose);
    const had = purposes.find((x) => x.phrase.toLowerCase() === phrase.toLowerCase());
    if (had) had.whens.push(e.when);
    else purposes.push({ phrase, whens: [e.when] });
  }

  const name = assessment.name?.trim();
  const unit = assessment.unit?.trim();
  let text =
    `I acknowledge the use of ${joinAnd(toolTexts)}` +
    (name ? `, in preparing ${name}${unit ? ` (${unit})` : ''}` : '') +
    `. I used ${tools.size > 1 ? 'them' : 'it'} ${joinAnd(purposes.map((p) => `to ${p.phrase} (${datesText(p.whens)})`))}.`;
  if (missing) text += ` ${missing}`;
  if (options.appendix) {
    const lines = ['', 'Appendix: record of AI use', ''];
    sorted.forEach((e, i) => {
      const { date, time } = noteDateTime(e.when);
      lines.push(`${i + 1}. ${date}, ${time}. ${modelDisplayName(e.model)}: ${purposePhrase(e.purpose)}.`);
      if (e.excerpt) lines.push(`   Excerpt: "${e.excerpt}"`);
    });
    text += `\n${lines.join('\n')}`;
  }
  return text;
}

export const statementStart =
  '<!-- Lumora writes the statement between this line and the end line. Anything you add outside them is kept. -->';
export const statementEnd = '<!-- End of what Lumora writes -->';
const heading = '# AI acknowledgement';

export interface WrittenStatement {
  path: string;
  how: 'written' | 'updated' | 'beside';
}

const trimOneBreak = (s: string) => s.replace(/^\r?\n/, '').replace(/\r?\n$/, '');

/** Writes the statement with its appendix into ai-statement.md, or the first name the student has not changed. */
export async function writeAiStatement(
  workspaceDir: string,
  assessment: { name?: string | null; unit?: string | null },
  entries: readonly StatementEntry[],
): Promise<WrittenStatement | null> {
  if (!entries.length) return null;
  const sorted = [...entries].sort((a, b) => Date.parse(a.when) - Date.parse(b.when));
  const statement = aiStatementText(assessment, sorted, { appendix: true });
  // Any statement Lumora wrote earlier is one of a shorter run of the same log.
  const ours = new Set(
    sorted.map((_, i) => aiStatementText(assessment, sorted.slice(0, i + 1), { appendix: true })),
  );
  const whole = `${heading}\n\n${statementStart}\n${statement}\n${statementEnd}\n`;
  const dir = workspaceDir.replace(/\/+$/, '');
  for (let n = 1; n <= 99; n++) {
    const path = `${dir}/${n === 1 ? 'ai-statement.md' : `ai-statement ${n}.md`}`;
    const how = n === 1 ? undefined : ('beside' as const);
    const text = await readVaultText(path);
    if (text === null) {
      await writeVaultText(path, whole);
      return { path, how: how ?? 'written' };
    }
    const start = text.indexOf(statementStart);
    const end = text.indexOf(statementEnd, start + 1);
    if (start >= 0 && end > start) {
      const between = trimOneBreak(text.slice(start + statementStart.length, end));
      if (between === statement) return { path, how: how ?? 'updated' };
      if (ours.has(between)) {
        const next = `${text.slice(0, start + statementStart.length)}\n${statement}\n${text.slice(end)}`;
        await writeVaultText(path, next);
        return { path, how: how ?? 'updated' };
      }
      continue;
    }
    if (start < 0 && end < 0 && text.startsWith(heading)) {
      const rest = text.slice(heading.length).trim();
      if (rest === statement || ours.has(rest)) {
        await writeVaultText(path, whole);
        return { path, how: how ?? 'updated' };
      }
    }
  }
  return null;
}
