// What to do in a unit's week: at most three things, the most pressing first.
import type { StudyLocation } from '../shell/paths';
import { plural } from '../lib/text';
/** Which lecture and tutorial sessions the student has started. */
export interface SessionStore {
  has(unit: string, stream: 'lecture' | 'tutorial', week: number): boolean;
}

const hourMs = 3_600_000;
export const urgentHours = 48;
export const soonDays = 14;
export const maxSuggestions = 3;

export interface Suggestion {
  kind: 'assessment' | 'lecture' | 'cards' | 'gap';
  title: string;
  sub: string;
  action: string;
  target: StudyLocation;
}

export interface SuggestionAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  status: string;
  kind?: string;
}

const weekTitle = (week: number) => `Week ${String(week).padStart(2, '0')} lecture`;

const calendarDays = (from: Date, to: Date) =>
  Math.round(
    (Date.UTC(to.getFullYear(), to.getMonth(), to.getDate()) -
      Date.UTC(from.getFullYear(), from.getMonth(), from.getDate())) /
      86_400_000,
  );

function assessmentSuggestion(
  a: SuggestionAssessment,
  due: Date,
  now: Date,
  workspace: string | null,
): Suggestion {
  const hours = (due.getTime() - now.getTime()) / hourMs;
  const sub =
    hours < 0
      ? 'Overdue'
      : hours <= urgentHours
        ? 'Due within 48 hours'
        : `Due in ${calendarDays(now, due)} days`;
  if (a.kind === 'exam')
    return {
      kind: 'assessment',
      title: a.name,
      sub,
      action: 'Open exams',
      target: { tab: 'exams', unit: a.unit },
    };
  return {
    kind: 'assessment',
    title: a.name,
    sub,
    action: workspace ? 'Open workspace' : 'Start workspace',
    target: { tab: 'assignments', unit: a.unit, workspace },
  };
}

export function weekSuggestions({
  unit,
  week,
  store,
  cardsDue,
  assessments,
  now,
  workspaceFor,
  diskLectures,
  weeks,
}: {
  unit: string;
  week: number | null;
  store: SessionStore;
  cardsDue: number;
  assessments: readonly SuggestionAssessment[];
  now: Date;
  workspaceFor: (a: SuggestionAssessment) => string | null;
  diskLectures: ReadonlySet<number>;
  weeks: readonly number[];
}): Suggestion[] {
  const out: Suggestion[] = [];
  let next: { a: SuggestionAssessment; due: Date } | null = null;
  for (const a of assessments) {
    if (a.unit !== unit || (a.status !== 'todo' && a.status !== 'doing') || !a.due) continue;
    const due = new Date(a.due);
    if (Number.isNaN(due.getTime())) continue;
    if (!next || due < next.due) next = { a, due };
  }
  const hours = next ? (next.due.getTime() - now.getTime()) / hourMs : Infinity;
  const urgent = next !== null && hours <= urgentHours;
  const written = (w: number) => store.has(unit, 'lecture', w) || diskLectures.has(w);

  if (next && urgent) out.push(assessmentSuggestion(next.a, next.due, now, workspaceFor(next.a)));
  if (week !== null && !written(week))
    out.push({
      kind: 'lecture',
      title: weekTitle(week),
      sub: 'No notes yet',
      action: 'Open notes',
      target: { tab: 'notes', unit, week, stream: 'lecture' },
    });
  if (cardsDue > 0)
    out.push({
      kind: 'cards',
      title: `${plural(cardsDue, 'card')} due`,
      sub: 'In this unit',
      action: 'Review',
      target: { tab: 'exams', unit },
    });
  if (next && !urgent && calendarDays(now, next.due) <= soonDays) {
    out.push(assessmentSuggestion(next.a, next.due, now, workspaceFor(next.a)));
  } else if (week !== null) {
    const candidates = weeks.length > 0 ? weeks : Array.from({ length: week }, (_, i) => i + 1);
    const gap = [...candidates].filter((w) => w < week && !written(w)).sort((x, y) => y - x)[0];
    if (gap !== undefined)
      out.push({
        kind: 'gap',
        title: weekTitle(gap),
        sub: 'Never written up',
        action: 'Open notes',
        target: { tab: 'notes', unit, week: gap, stream: 'lecture' },
      });
  }
  return out.slice(0, maxSuggestions);
}
