// Which reminders Vessa offers at a moment, and their words. Pure: the tick gathers the study data
// and the back end decides what is actually shown (switch, quiet hours, each id once).
import type { Notice } from '../../notifications/notices';
import { isoDate, sameDay } from '../../study/terms/dates';
import { localDateTimeMs } from '../agenda';

export interface Reminder {
  id: string;
  title: string;
  body: string;
  /** The event's time, for the order; a mark's is now. */
  at: number;
}

export interface ReminderClass {
  /** The timetable's key of the class. */
  key: string;
  title: string;
  unit: string | null;
  where: string | null;
  start: Date;
}

export interface ReminderAssessment {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  status: string;
  mark: number | string | null;
}

export interface ReminderBlock {
  id: string;
  title: string;
  unit: string | null;
  /** YYYY-MM-DD */
  date: string;
  /** HH:MM */
  start: string;
}

export interface ReminderInputs {
  /** Today's classes. */
  classes: readonly ReminderClass[];
  assessments: readonly ReminderAssessment[];
  /** The assessments whose mark came out since Lumora last looked and is not yet opened. */
  marks: ReadonlySet<string>;
  blocks: readonly ReminderBlock[];
}

const minuteMs = 60_000;
const classLeadMinutes = 15;
const blockLeadMinutes = 10;
const dueLeadMinutes = 1440;
const noticeAgeMinutes = 1440;
export const noticesPerDay = 3;

/** Whether `at` lies after now and at most `minutes` ahead. */
function within(at: number, now: Date, minutes: number): boolean {
  const ahead = at - now.getTime();
  return Number.isFinite(ahead) && ahead > 0 && ahead <= minutes * minuteMs;
}

/** "in a minute", "in 12 minutes", "in an hour", "in 3 hours" or "tomorrow". */
export function relativeTime(at: number, now: Date): string {
  const m = Math.round((at - now.getTime()) / minuteMs);
  if (m <= 1) return 'in a minute';
  if (m < 60) return `in ${m} minutes`;
  const h = Math.round(m / 60);
  if (h === 1) return 'in an hour';
  if (h < 24) return `in ${h} hours`;
  return 'tomorrow';
}

/** The study reminders due at `now`: classes, items due, new marks and study blocks, by event time. */
export function reminderTexts(now: Date, inputs: ReminderInputs): Reminder[] {
  const out: Reminder[] = [];
  for (const c of inputs.classes) {
    const at = c.start.getTime();
    if (!within(at, now, classLeadMinutes)) continue;
    const when = relativeTime(at, now);
    out.push({
      id: `class:${c.key}:${isoDate(c.start)}`,
      title: c.unit ? `${c.unit} ${when}` : `${c.title} ${when}`,
      body: c.where ? `${c.title}, ${c.where}` : c.title,
      at,
    });
  }
  for (const a of inputs.assessments) {
    if (!a.due || a.status === 'submitted' || a.status === 'marked') continue;
    const at = Date.parse(a.due);
    if (!within(at, now, dueLeadMinutes)) continue;
    // Said from the student's own calendar: a deadline this evening is today's, not tomorrow's.
    const day = sameDay(new Date(at), now) ? 'today' : 'tomorrow';
    out.push({ id: `due:${a.id}`, title: `${a.unit} due ${day}`, body: a.name, at });
  }
  for (const a of inputs.assessments) {
    if (a.status !== 'marked' || a.mark === null || a.mark === '' || !inputs.marks.has(a.id)) continue;
    out.push({
      id: `mark:${a.id}`,
      title: `${a.unit} mark released`,
      body: `A mark is out for ${a.unit}. Open Lumora to see it.`,
      at: now.getTime(),
    });
  }
  for (const b of inputs.blocks) {
    const at = localDateTimeMs(b.date, b.start);
    if (!within(at, now, blockLeadMinutes)) continue;
    const when = relativeTime(at, now);
    out.push({
      id: `block:${b.id}:${b.date}`,
      title: b.unit ? `${b.unit} study block ${when}` : `Study block ${when}`,
      body: b.title,
      at,
    });
  }
  return out.sort((x, y) => x.at - y.at);
}

/** Every learning-platform notice recent enough to announce, newest first, as reminders. */
export function recentNotices(now: Date, notices: readonly Notice[]): Reminder[] {
  const eligible = notices
    .map((n) => ({ n, at: n.at ? Date.parse(n.at) : NaN }))
    .filter(
      ({ n, at }) =>
        n.unread &&
        n.kind !== 'mark' &&
        Number.isFinite(at) &&
        now.getTime() - at <= noticeAgeMinutes * minuteMs,
    )
    .sort((x, y) => y.at - x.at || (x.n.id < y.n.id ? -1 : x.n.id > y.n.id ? 1 : 0));
  return eligible.map(({ n, at }) => {
    if (n.kind === 'announcement')
      return {
        id: n.id,
        title: n.unit ? `${n.unit} announcement` : 'Canvas announcement',
        body: n.title,
        at,
      };
    return {
      // A later reply makes it news again.
      id: `${n.id}:${n.lastAt || n.at}`,
      title: n.unit ? `${n.unit} message` : 'Canvas message',
      body: n.from ? `From ${n.from}. Open Lumora to read it.` : 'Open Lumora to read it.',
      at,
    };
  });
}

/** The notices to offer now: the newest, at most what is left of today's budget. */
export function reminderCandidates(now: Date, notices: readonly Notice[], spentToday: number): Reminder[] {
  const left = noticesPerDay - spentToday;
  return left > 0 ? recentNotices(now, notices).slice(0, left) : [];
}
