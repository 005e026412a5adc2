import { describe, expect, it } from 'vitest';
import {
  addDays,
  cardDueText,
  intervalLabel,
  isDue,
  minutesText,
  newSchedule,
  nextSchedule,
  overdueDays,
  reviewMinutes,
  type CardSchedule,
} from './schedule';
import { fileTimeZone } from '../testing';

const day0 = '2026-03-02';
fileTimeZone();

/** Grades a new card on each following day of the list, answering every schedule. */
function run(grades: number[], start: CardSchedule = newSchedule(day0)): CardSchedule[] {
  const out: CardSchedule[] = [];
  let s = start;
  let day = day0;
  for (const g of grades) {
    s = nextSchedule(s, g, day);
    out.push(s);
    day = s.due;
  }
  return out;
}

describe('SM-2 steps', () => {
  it.each([
    ['Good three times', [4, 4, 4], [1, 6, 15], [2.5, 2.5, 2.5]],
    ['Easy three times', [5, 5, 5], [1, 6, 16], [2.6, 2.7, 2.8]],
    ['Hard once', [3], [1], [2.36]],
    ['Again once', [1], [1], [2.3]],
    ['Good, Again, Good: the lapse starts the intervals over', [4, 1, 4], [1, 1, 1], [2.5, 2.3, 2.3]],
  ])('%s', (_name, grades, intervals, eases) => {
    const got = run(grades);
    expect(got.map((s) => s.interval)).toEqual(intervals);
    expect(got.map((s) => s.ease)).toEqual(eases);
  });

  it('a lapse: due tomorrow, interval 1, reps 0, one more lapse, the grade kept', () => {
    const s = nextSchedule({ due: day0, interval: 15, ease: 2.5, reps: 3, lapses: 2, lastGrade: 4 }, 1, day0);
    expect(s).toEqual({ due: '2026-03-03', interval: 1, ease: 2.3, reps: 0, lapses: 3, lastGrade: 1 });
  });

  it.each([
    ['Hard at 1.35', { ease: 1.35 }, 3, 1.3],
    ['Again at 1.4', { ease: 1.4 }, 1, 1.3],
    ['Again at the floor', { ease: 1.3 }, 1, 1.3],
    ['grade 0 of old data at 1.5', { ease: 1.5 }, 0, 1.3],
  ])('the ease never falls below 1.3: %s', (_name, over, grade, ease) => {
    expect(nextSchedule({ ...newSchedule(day0), ...over }, grade, day0).ease).toBe(ease);
  });

  it('the third success uses the ease before the review: interval 6 at 2.36, Good gives 14', () => {
    const s = nextSchedule({ due: day0, interval: 6, ease: 2.36, reps: 2, lapses: 0, lastGrade: 3 }, 4, day0);
    expect(s.interval).toBe(14);
    expect(s.due).toBe('2026-03-16');
  });

  it('many Again grades keep the ease at 1.3', () => {
    expect(run(Array(12).fill(1)).at(-1)!.ease).toBe(1.3);
  });

  it.each([
    [1, '1 d'],
    [3, '6 d'],
    [4, '6 d'],
    [5, '6 d'],
  ])('grade %i on a card with one success shows %s', (grade, label) => {
    const once = nextSchedule(newSchedule(day0), 4, day0);
    expect(intervalLabel(once, grade, day0)).toBe(label);
  });
});

describe('calendar days', () => {
  it.each([
    ['2026-02-28', 1, '2026-03-01'],
    ['2028-02-28', 1, '2028-02-29'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2026-04-04', 1, '2026-04-05'],
    ['2026-10-03', 2, '2026-10-05'],
  ])('%s plus %i is %s', (day, n, want) => {
    for (const tz of ['Australia/Sydney', 'America/Santiago', 'UTC']) {
      process.env.TZ = tz;
      expect(addDays(day, n)).toBe(want);
    }
  });

  it.each([
    ['2026-03-01', '2026-03-02', true, 1, 'Overdue by 1 day'],
    ['2026-02-20', '2026-03-02', true, 10, 'Overdue by 10 days'],
    ['2026-03-02', '2026-03-02', true, 0, 'Due today'],
    ['2026-03-03', '2026-03-02', false, 0, 'Next on 2026-03-03'],
    ['2026-04-01', '2026-04-06', true, 5, 'Overdue by 5 days'],
  ])('due %s on %s', (due, day, dueNow, late, text) => {
    process.env.TZ = 'Australia/Sydney';
    const s = { ...newSchedule(day), due };
    expect([isDue(s, day), overdueDays(s, day), cardDueText(s, day)]).toEqual([dueNow, late, text]);
  });
});

describe('review time', () => {
  const s = (over: Partial<CardSchedule>) => ({ sched: { ...newSchedule(day0), ...over } });
  it.each([
    ['no cards', [], 0, 'about a minute'],
    ['3 new cards (60 s)', [s({}), s({}), s({})], 1, 'about a minute'],
    ['10 new cards (200 s rounds to 3)', Array(10).fill(s({})), 3, 'about 3 min'],
    ['one failed card still takes a minute', [s({ lapses: 1, lastGrade: 1 })], 1, 'about a minute'],
    ['12 failed (180 s)', Array(12).fill(s({ lastGrade: 2, reps: 0, lapses: 1 })), 3, 'about 3 min'],
    ['18 known (180 s)', Array(18).fill(s({ reps: 2, lastGrade: 4, interval: 6 })), 3, 'about 3 min'],
  ])('%s', (_name, entries, minutes, text) => {
    expect(reviewMinutes(entries)).toBe(minutes);
    expect(minutesText(minutes)).toBe(text);
  });
});
