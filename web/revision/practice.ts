// Practice exams: the request to the assistant and the reading of its reply, the paper made from
// note headings when the assistant is not used, and the marking of a paper.
import { smallNumberWords } from '../lib/numbers';
import { splitFrontmatter, splitLines } from '../notes/frontmatter';
import type { Rubric, RubricCriterion } from '../notes/rubric/model';
import { gradeBand, type GradeBand } from '../study/assessments/marks';
import { materialFence, type MaterialPiece } from './material';
import { collapse } from './keys';
import { inWeekRange, weekRangeText, type WeekRange } from './weekRange';
import { weekLabel } from './weekNotes';

export interface PracticeQuestion {
  id: string;
  week: number | null;
  prompt: string;
  answer: string;
  /** Who wrote it (the assistant's name), or the note a heading came from. */
  source: string;
  marks?: number;
  criterionId?: string;
  criterionName?: string;
}

export interface PracticePaper {
  unit: string;
  range: WeekRange;
  questions: PracticeQuestion[];
  by: 'ai' | 'notes';
  provider?: string;
  generatedAt: string;
  criteria: RubricCriterion[] | null;
  selfMarkable: boolean;
  totalMarks: number;
  minutes: number;
}

export type PracticeMark = 'got' | 'missed';
export type Marks = Readonly<Record<string, PracticeMark | undefined>>;
export type BandPoints = Readonly<Record<string, number | undefined>>;

export const defaultQuestionCount = 8;
export const maxQuestionCount = 12;
const marksWithoutCriterion = 10;
const minutesPerMark = 1.2;

/** A wanted count kept within its limits; a count too large to read is the most, not the default. */
export function clampCount(count: unknown, fallback: number, min: number, max: number): number {
  if (typeof count !== 'number' || Number.isNaN(count)) return fallback;
  return Math.min(max, Math.max(min, Number.isFinite(count) ? Math.round(count) : count > 0 ? max : min));
}

const weeksPhrase = (r: WeekRange) => (r.from === r.to ? `week ${r.from}` : `weeks ${r.from} to ${r.to}`);

export function practicePrompt(input: {
  unit: string;
  range: WeekRange;
  material: readonly MaterialPiece[];
  count?: number;
  /** The fence's tag; a fresh one for every request unless a test fixes it. */
  tag?: string;
}): string {
  const count = clampCount(input.count, defaultQuestionCount, 1, maxQuestionCount);
  const fence = materialFence(input.tag);
  return [
    `Write ${smallNumberWords[count] ?? String(count)} practice questions for ${input.unit}, ${weeksPhrase(input.range)}, from my own notes below.`,
    [
      'Mix the weeks: never two questions in a row from the same week, and cover as many of the weeks as my notes allow.',
      'Ask me to explain, apply or compare, the way an exam does, not to recall a single word.',
      'Start each question with its week in square brackets, like [Week 4].',
      'Use only what is in my notes. Do not add facts that are not there.',
    ].join(' '),
    [
      'Reply in exactly this shape, no preamble:',
      '',
      '1. [Week 4] The question, on one line',
      '2. [Week 6] The next question',
      '',
      '## Answers',
      '',
      '1. A short worked answer.',
      '2. The next answer.',
    ].join('\n'),
    fence.explanation,
    ...input.material.map((p) => fence.block(p)),
  ].join('\n\n');
}

const answersStart = /^(#{1,3}\s*answers?\b.*|\*\*\s*answers?\s*\*\*|answers?\s*:?)$/i;
const itemStart = /^(\d{1,2})[.)]\s+(.*)$/;

/** Numbered items of the lines: the first of each number, with its continuation lines. */
function numberedItems(lines: readonly string[]): Map<number, string> {
  const items = new Map<number, string>();
  let current: number | null = null;
  for (const raw of lines) {
    const line = raw.trim();
    const m = itemStart.exec(line);
    if (m) {
      const n = Number(m[1]);
      current = items.has(n) ? null : n;
      if (current !== null) items.set(n, m[2]);
      continue;
    }
    if (line === '' || line.startsWith('#')) continue;
    // A repeated number's lines go with it; lines before any item belong to none.
    if (current !== null) items.set(current, `${items.get(current)}\n${line}`);
  }
  return items;
}

// The tag's number is read whole: a week past the term is no week, never a shorter one.
const weekTag = /^[[(]?\s*week[\s0]*(\d+)\s*[\])]?\s*[:.\u2013\u2014-]?\s*/i;

const unbold = (text: string) => text.split('**').join('').trim();

/** Questions grouped by week and dealt one from each week in turn; weekless ones last. */
export function interleaveByWeek<Q extends { week: number | null; id: string }>(
  questions: readonly Q[],
): Q[] {
  const byWeek = new Map<number, Q[]>();
  const weekless: Q[] = [];
  for (const q of questions) {
    if (q.week === null) weekless.push(q);
    else byWeek.set(q.week, [...(byWeek.get(q.week) ?? []), q]);
  }
  const weeks = [...byWeek.keys()].sort((a, b) => a - b);
  const out: Q[] = [];
  for (let round = 0; out.length < questions.length - weekless.length; round++)
    for (const w of weeks) {
      const q = byWeek.get(w)![round];
      if (q) out.push(q);
    }
  return [...out, ...weekless].map((q, i) => ({ ...q, id: `q${i + 1}` }));
}

export function parsePracticeReply(
  reply: string,
  range: WeekRange,
  count: number = defaultQuestionCount,
  source = 'Claude',
): PracticeQuestion[] {
  const lines = splitLines(reply);
  const at = lines.findIndex((l) => answersStart.test(l.trim()));
  const asked = numberedItems(at < 0 ? lines : lines.slice(0, at));
  const answers = at < 0 ? new Map<number, string>() : numberedItems(lines.slice(at + 1));
  const seen = new Set<string>();
  const out: PracticeQuestion[] = [];
  for (const n of [...asked.keys()].sort((a, b) => a - b)) {
    let text = unbold(asked.get(n)!);
    let week: number | null = null;
    const tag = weekTag.exec(text);
    if (tag) {
      const w = Number(tag[1]);
      week = inWeekRange(w, range) ? w : null;
      text = text.slice(tag[0].length).trim();
    }
    const key = collapse(text).toLowerCase();
    if (!text || seen.has(key)) continue;
    seen.add(key);
    out.push({ id: '', week, prompt: text, answer: unbold(answers.get(n) ?? ''), source });
  }
  return interleaveByWeek(out).slice(0, Math.max(1, count));
}

const genericHeading =
  /^(summary|notes?|to revisit|questions?|answers?|key idea|evidence|week\s*\d+.*|lecture.*|tutorial.*)$/i;

const headingTemplates: readonly ((h: string) => string)[] = [
  (h) => `Explain ${h}. Define the terms you use and give one example from the unit.`,
  (h) => `Apply ${h} to a case you have not seen. Set out your steps.`,
  (h) => `What is the strongest argument against ${h}, and what answers it?`,
  (h) => `Compare ${h} with the idea it builds on. Where do the two disagree?`,
  (h) => `Teach ${h} to someone who missed the lecture, in five sentences.`,
];

const inSentence = (h: string) =>
  /^\p{Lu}/u.test(h) && !/^\p{Lu}\p{Lu}/u.test(h) ? h[0].toLowerCase() + h.slice(1) : h;

function headingsOf(text: string): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const line of splitLines(splitFrontmatter(text).body)) {
    const m = /^#{1,3}[ \t]+(.*)$/.exec(line);
    if (!m) continue;
    const h = m[1].replace(/[*_`]/g, '').trim();
    if (!h || seen.has(h.toLowerCase()) || genericHeading.test(h)) continue;
    seen.add(h.toLowerCase());
    out.push(h);
  }
  return out;
}

/** The paper made without the assistant: one question per heading of the notes in range. */
export function headingQuestions(
  notes: readonly { week: number; path: string; text: string }[],
  range: WeekRange,
  count: number = defaultQuestionCount,
  offset = 0,
): PracticeQuestion[] {
  const taken = new Set<string>();
  const found: PracticeQuestion[] = [];
  const inRange = notes
    .filter((n) => inWeekRange(n.week, range))
    .sort((a, b) => a.week - b.week || (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  for (const note of inRange)
    for (const h of headingsOf(note.text)) {
      if (taken.has(h.toLowerCase())) continue;
      taken.add(h.toLowerCase());
      found.push({ id: '', week: note.week, prompt: h, answer: '', source: note.path });
    }
  if (found.length === 0) return [];
  const n = Math.max(1, count);
  const dealt = interleaveByWeek(found);
  const start = (offset * n) % dealt.length;
  return [...dealt.slice(start), ...dealt.slice(0, start)].slice(0, n).map((q, i) => ({
    ...q,
    id: `q${i + 1}`,
    prompt: headingTemplates[(i + offset) % headingTemplates.length](inSentence(q.prompt)),
  }));
}

const questionCriterion = /^(q|question)\s*\d/i;

/** The rubric's criteria for marking one question each, or null when it cannot self-mark. */
export function selfMarkCriteria(rubric: Rubric | null | undefined): RubricCriterion[] | null {
  if (!rubric || rubric.criteria.length < 3) return null;
  const questions = rubric.criteria.filter((c) => questionCriterion.test(c.name.trim()));
  return questions.length >= 3 ? questions : rubric.criteria;
}

export const questionCountFor = (criteria: readonly RubricCriterion[] | null): number =>
  criteria ? Math.min(maxQuestionCount, criteria.length) : defaultQuestionCount;

export function practicePaper(input: {
  unit: string;
  range: WeekRange;
  questions: readonly PracticeQuestion[];
  by: 'ai' | 'notes';
  provider?: string;
  now: Date;
  criteria: RubricCriterion[] | null;
}): PracticePaper {
  const criteria = input.criteria;
  const questions = input.questions.map((q, i) => {
    const c = criteria?.[i];
    return c ? { ...q, marks: c.points, criterionId: c.id, criterionName: c.name } : { ...q };
  });
  const totalMarks = questions.reduce((sum, q) => sum + (q.marks ?? marksWithoutCriterion), 0);
  return {
    unit: input.unit,
    range: input.range,
    questions,
    by: input.by,
    ...(input.by === 'ai' && input.provider ? { provider: input.provider } : {}),
    generatedAt: input.now.toISOString(),
    criteria,
    selfMarkable: !!criteria && questions.length > 0 && questions.every((q) => q.criterionId !== undefined),
    totalMarks,
    minutes: Math.round((totalMarks * minutesPerMark) / 5) * 5,
  };
}

export interface PracticeScore {
  points: number;
  total: number;
  percent: number;
  band: GradeBand;
  unmarked: number;
}

export function practiceScore(paper: PracticePaper, bands: BandPoints): PracticeScore {
  let points = 0;
  let unmarked = 0;
  for (const q of paper.questions) {
    const p = bands[q.id];
    if (p === undefined) unmarked += 1;
    else points += p;
  }
  const percent = Math.round((points / (paper.totalMarks || 1)) * 100);
  return { points, total: paper.totalMarks, percent, band: gradeBand(percent), unmarked };
}

const isMissed = (q: PracticeQuestion, marks: Marks, bands: BandPoints) => {
  const p = bands[q.id];
  return marks[q.id] === 'missed' || (p !== undefined && p < (q.marks ?? marksWithoutCriterion) / 2);
};

/** The questions missed in each week, by the mark given or a band below half the marks. */
export function missesByWeek(paper: PracticePaper, marks: Marks, bands: BandPoints): Record<number, number> {
  const out: Record<number, number> = {};
  for (const q of paper.questions)
    if (q.week !== null && isMissed(q, marks, bands)) out[q.week] = (out[q.week] ?? 0) + 1;
  return out;
}

export function practiceStatus(questions: readonly PracticeQuestion[], marks: Marks): string {
  const marked = questions.filter((q) => marks[q.id] !== undefined);
  if (marked.length === 0) return `${questions.length} to try`;
  const missed = marked.filter((q) => marks[q.id] === 'missed');
  const weeks = [...new Set(missed.flatMap((q) => (q.week === null ? [] : [q.week])))].sort((a, b) => a - b);
  return (
    `${marked.length} of ${questions.length} marked, ${missed.length} missed` +
    (weeks.length ? ` in ${weeks.map(weekLabel).join(', ')}` : '')
  );
}

export function practicePaperMarkdown(paper: PracticePaper): string {
  const lines = [
    '---',
    'tags: [lumora, practice]',
    `unit: ${paper.unit}`,
    'generated_by: lumora-ai',
    `generated_at: ${paper.generatedAt}`,
    '---',
    '',
    `# ${paper.unit} practice exam`,
    '',
    `${weekRangeText(paper.range)}.` +
      (paper.selfMarkable ? ` ${paper.totalMarks} marks, ${paper.minutes} minutes.` : ''),
    '',
  ];
  paper.questions.forEach((q, i) => {
    lines.push(
      `## Question ${i + 1}` + (q.marks !== undefined ? ` (${q.marks} marks)` : ''),
      '',
      q.prompt,
      '',
      (q.week !== null ? `${weekLabel(q.week)}. ` : '') + `Source: ${q.source}`,
      '',
    );
  });
  return lines.join('\n');
}
