import { describe, expect, it } from 'vitest';
import type { CardStore } from './cardStore';
import { acceptCards, gradeCardIn } from './cardStore';
import {
  activeEntries,
  dueByUnit,
  dueQueue,
  keysToForget,
  migrateSchedules,
  pendingEntries,
  reviewEntries,
  setDueCounts,
  weekOfFileName,
} from './deck';
import { cardKey, legacySetKey } from './keys';
import { dayOf, newSchedule } from './schedule';
import type { StudySet } from './studySet';
import { parseScheduleMarker, parseWeekCards, weeklyCardCounts, type WeekCard } from './weekCards';
import { fileTimeZone } from '../testing';

fileTimeZone();

const day = '2026-03-02';
const set = (path: string, fronts: string[], over: Partial<StudySet> = {}): StudySet => ({
  path,
  unit: path.split('/').length === 3 ? path.split('/')[0] : null,
  title: path,
  summary: '',
  cards: fronts.map((front) => ({ front, back: `back of ${front}` })),
  questions: [],
  ai: false,
  created: '2026-01-01',
  sources: [],
  ...over,
});

describe('card keys', () => {
  it('a pinned key: FNV-1a then djb2 over the unit and the collapsed, lower-cased front', () => {
    expect(cardKey('abcd1234', '  What is\n OSMOSIS? ')).toBe('c:46e1ced70b5f7ebf');
  });

  it('the same front in two sets of one unit is one card; in two units, two', () => {
    const store = gradeCardIn({}, cardKey('ABCD1234', 'Osmosis'), 4, day);
    const entries = activeEntries(
      [
        set('ABCD1234/Revise/a.md', ['Osmosis']),
        set('ABCD1234/Revise/b.md', ['osmosis ']),
        set('WXYZ1234/Revise/c.md', ['Osmosis']),
      ],
      store,
      day,
    );
    expect(entries.map((e) => [e.set.path, e.sched.reps])).toEqual([
      ['ABCD1234/Revise/a.md', 1],
      ['WXYZ1234/Revise/c.md', 0],
    ]);
  });

  it('the older key is the path, "#" and the front cut to 160 characters', () => {
    expect(legacySetKey('U/Revise/a.md', `  ${'X'.repeat(200)}`)).toBe(`U/Revise/a.md#${'x'.repeat(160)}`);
  });
});

describe('schedule markers', () => {
  it.each([
    [
      'all fields',
      '<!-- lumora-sr due=2025-03-14 interval=6 ease=2.36 reps=2 lapses=1 grade=4 -->',
      { due: '2025-03-14', interval: 6, ease: 2.36, reps: 2, lapses: 1, lastGrade: 4 },
    ],
    ['a date in another form', '<!-- lumora-sr due=14/03/2025 -->', { due: day }],
    ['a date of the right form is kept as it is', '<!-- lumora-sr due=2031-02-30 -->', { due: '2031-02-30' }],
    ['an ease below the floor', '<!-- lumora-sr ease=0.9 -->', { ease: 1.3 }],
    ['a grade that is not whole', '<!-- lumora-sr grade=4.5 -->', { lastGrade: null }],
    ['a grade out of range', '<!-- lumora-sr grade=7 -->', { lastGrade: null }],
    [
      'negative and empty fields',
      '<!-- lumora-sr interval=-3 reps= lapses=x other=1 -->',
      { interval: 0, reps: 0, lapses: 0 },
    ],
    ['no fields', '<!-- lumora-sr -->', newSchedule(day)],
    ['no space at all', '<!--lumora-sr-->', newSchedule(day)],
  ])('%s', (_name, line, want) => {
    expect(parseScheduleMarker(line, day)).toEqual({ ...newSchedule(day), ...want });
  });

  it.each([['<!-- lumora-srx due=2025-01-01 -->'], ['lumora-sr due=2025-01-01'], ['<!-- other -->']])(
    '%s is no marker',
    (line) => expect(parseScheduleMarker(line, day)).toBeNull(),
  );
});

describe('week card notes', () => {
  const place = {
    path: 'ABCD1234/Lectures/Week 03/cards.md',
    unit: 'ABCD1234',
    week: 3,
    kind: 'lecture' as const,
  };
  const text = [
    '---',
    'title: cards',
    '---',
    'ignored before the first card',
    '## What is osmosis?',
    'Water across a membrane.',
    '<!-- lumora-sr due=2026-02-01 interval=1 -->',
    '<!-- lumora-sr due=2026-02-20 interval=6 reps=2 -->',
    '##not a cut either',
    '##\tNo back',
    '',
    '## ',
    'no front, so skipped',
    '##not a cut, so part of the back',
    '## Turgor',
    'Pressure.',
    '### detail',
  ].join('\n');

  it('one card a section: the last marker wins, empty pieces are skipped but counted', () => {
    const cards = parseWeekCards(text, place, day);
    expect(cards.map((c) => [c.id, c.front, c.back, c.marker?.due ?? null])).toEqual([
      [
        'ABCD1234/Lectures/Week 03/cards.md#1',
        'What is osmosis?',
        'Water across a membrane.\n##not a cut either',
        '2026-02-20',
      ],
      ['ABCD1234/Lectures/Week 03/cards.md#4', 'Turgor', 'Pressure.\n### detail', null],
    ]);
  });
});

describe('the deck', () => {
  const own = set('ABCD1234/Revise/week-3-cells.md', ['Osmosis', 'Turgor']);
  const assistant = set('ABCD1234/Revise/from-slides.md', ['Mitosis', 'Osmosis'], {
    ai: true,
    created: '2026-02-10',
  });
  const weekCard = (front: string, marker: WeekCard['marker'] = null, unit = 'ABCD1234'): WeekCard => ({
    id: `${unit}/Tutorials/Week 05/cards.md#1`,
    path: `${unit}/Tutorials/Week 05/cards.md`,
    unit,
    week: 5,
    kind: 'tutorial',
    front,
    back: 'b',
    marker,
  });

  it('weeks come from set names and week folders; pending is only for untouched assistant cards', () => {
    const entries = reviewEntries([own, assistant], {}, day, [weekCard('Meiosis')]);
    expect(entries.map((e) => [e.card.front, e.week, e.source, e.pending])).toEqual([
      ['Osmosis', 3, 'set', false],
      ['Turgor', 3, 'set', false],
      ['Mitosis', null, 'set', true],
      ['Osmosis', null, 'set', true],
      ['Meiosis', 5, 'cards', false],
    ]);
    expect(entries[4].set.title).toBe('Week 05 tutorial cards');
  });

  it('assistant cards wait until accepted or graded, and then join the due queue', () => {
    const key = cardKey('ABCD1234', 'Mitosis');
    expect(dueQueue([assistant], {}, day).map((e) => e.card.front)).toEqual([]);
    expect(pendingEntries([own, assistant], {}, day).map((e) => e.card.front)).toEqual(['Mitosis']);
    const accepted = acceptCards({}, [key], day);
    expect(acceptCards(accepted, [key], day)).toBe(accepted);
    expect(dueQueue([assistant], accepted, day).map((e) => e.card.front)).toEqual(['Mitosis']);
  });

  it('the schedule: the card key, else the older key, else the marker, else new', () => {
    const marker = { ...newSchedule(day), due: '2026-01-05', reps: 3, interval: 9 };
    const older = { ...newSchedule(day), due: '2026-01-07', reps: 1, interval: 1 };
    const store: CardStore = { [legacySetKey(own.path!, 'Turgor')]: older };
    const entries = reviewEntries([own], store, day, [weekCard('Meiosis', marker)]);
    expect(entries.map((e) => e.sched.due)).toEqual([day, '2026-01-07', '2026-01-05']);
    const moved = migrateSchedules(store, entries);
    expect(moved.changed).toBe(true);
    expect(Object.keys(moved.store).sort()).toEqual(
      [
        legacySetKey(own.path!, 'Turgor'),
        cardKey('ABCD1234', 'Turgor'),
        cardKey('ABCD1234', 'Meiosis'),
      ].sort(),
    );
    expect(
      migrateSchedules(moved.store, reviewEntries([own], moved.store, day, [weekCard('Meiosis', marker)]))
        .changed,
    ).toBe(false);
  });

  it('deleting a set keeps the card keys another remaining card uses', () => {
    const other = set('ABCD1234/Revise/other.md', ['Osmosis']);
    const others = reviewEntries([other, assistant], {}, day, [weekCard('Meiosis')]);
    const gone = set('ABCD1234/Revise/gone.md', ['Osmosis', 'Mitosis', 'Unique', 'unique']);
    expect(keysToForget(gone, others, day).sort()).toEqual(
      [
        legacySetKey(gone.path!, 'Osmosis'),
        legacySetKey(gone.path!, 'Mitosis'),
        legacySetKey(gone.path!, 'Unique'),
        cardKey('ABCD1234', 'Unique'),
      ].sort(),
    );
  });

  it('the due queue: most overdue, then more lapses, then the older set, then the key', () => {
    const a = set('ABCD1234/Revise/a.md', ['late', 'lapsed', 'plain'], { created: '2026-02-01' });
    const b = set('ABCD1234/Revise/b.md', ['older set', 'not due'], { created: '2025-12-01' });
    const at = (due: string, lapses = 0) => ({ ...newSchedule(day), due, lapses, reps: 1, interval: 1 });
    const k = (front: string) => cardKey('ABCD1234', front);
    const store: CardStore = {
      [k('late')]: at('2026-02-20'),
      [k('lapsed')]: at('2026-03-01', 2),
      [k('plain')]: at('2026-03-01'),
      [k('older set')]: at('2026-03-01'),
      [k('not due')]: at('2026-03-03'),
    };
    expect(dueQueue([a, b], store, day).map((e) => e.card.front)).toEqual([
      'late',
      'lapsed',
      'older set',
      'plain',
    ]);
    expect(setDueCounts(a, store, day)).toEqual({ due: 3, total: 3 });
    expect(setDueCounts(b, store, day)).toEqual({ due: 1, total: 2 });
  });

  it('counts per unit: most first, no unit after units of the same count', () => {
    const entries = activeEntries(
      [
        set('WXYZ1234/Revise/a.md', ['1', '2']),
        set('Revise/loose.md', ['3', '4']),
        set('ABCD1234/Revise/b.md', ['5', '6']),
        set('EFGH1234/Revise/c.md', ['7']),
      ],
      {},
      day,
    );
    expect(dueByUnit(entries)).toEqual([
      { unit: 'ABCD1234', count: 2 },
      { unit: 'WXYZ1234', count: 2 },
      { unit: null, count: 2 },
      { unit: 'EFGH1234', count: 1 },
    ]);
  });

  it('week counts: total, due and last failed', () => {
    const s = (week: number | null, due: string, lastGrade: number | null) => ({
      week,
      sched: { ...newSchedule(day), due, lastGrade },
    });
    const counts = weeklyCardCounts(
      [s(2, day, 1), s(2, '2026-04-01', 4), s(3, '2026-04-01', null), s(null, day, 1)],
      day,
    );
    expect([...counts]).toEqual([
      [2, { total: 2, due: 1, wrong: 1 }],
      [3, { total: 1, due: 0, wrong: 0 }],
    ]);
  });

  it.each([
    ['week 3 cells.md', 3],
    ['Week_03.md', 3],
    ['week--12 review.md', 12],
    ['week 14.md', null],
    ['week 123.md', null],
    ['weekly.md', null],
    ['notes week 3.md', null],
  ])('the set name %j gives week %j', (name, week) => {
    expect(weekOfFileName(name)).toBe(week);
  });
});

describe('due around midnight in the student’s time zone', () => {
  // A card graded Good on Monday evening in Sydney is due on Tuesday there, whatever UTC says.
  it.each([
    ['Australia/Sydney', new Date('2026-03-02T12:59:00Z'), '2026-03-02', 0],
    ['Australia/Sydney', new Date('2026-03-02T13:00:00Z'), '2026-03-03', 1],
    ['America/New_York', new Date('2026-03-03T04:59:00Z'), '2026-03-02', 0],
    ['America/New_York', new Date('2026-03-03T05:00:00Z'), '2026-03-03', 1],
  ])('in %s at %s the day is %s and %i card is due', (tz, now, wantDay, due) => {
    process.env.TZ = tz;
    const graded = gradeCardIn({}, cardKey('ABCD1234', 'Osmosis'), 4, '2026-03-02');
    const d = dayOf(now);
    expect(d).toBe(wantDay);
    expect(dueQueue([set('ABCD1234/Revise/a.md', ['Osmosis'])], graded, d)).toHaveLength(due);
  });
});
