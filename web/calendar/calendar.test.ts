import { beforeEach, describe, expect, it } from 'vitest';
import { isoDate } from '../study/terms/dates';
import {
  blockGeometry,
  chipLabel,
  chipUrgent,
  classItemsOn,
  dayItems,
  eventLine,
  mapPlace,
  mapsUrl,
  monthSummary,
  monthWeeks,
  durationText,
  namesAPlace,
  needsAttentionText,
  shortTime,
} from './calendarRules';
import {
  allStudyBlocks,
  applyExamPlan,
  readSkippedExamPlans,
  removeStudyBlock,
  saveStudyBlock,
  saveStudyBlocks,
  studyBlocksKey,
  type StudyBlock,
} from './studyBlocks';
import { foldLine, studyPlanIcs } from './studyPlanIcs';
import { whileStorageIsFull } from '../testing/fullStorage';

const block = (over: Partial<StudyBlock> & { id: string }): StudyBlock => ({
  date: '2026-03-02',
  start: '09:30',
  end: '11:00',
  unit: 'MERQ3243',
  title: 'Revise week 2',
  why: 'Quiz on Friday',
  source: 'week',
  ...over,
});

describe('blockGeometry', () => {
  it.each([
    ['21:30', '23:00', 622, 67],
    ['07:00', '08:00', 0, 44],
    ['10:00', '10:10', 93, 20],
  ])('%s to %s', (s, e, top, height) => {
    expect(blockGeometry(s, e)).toEqual({ top, height });
  });
});

describe('studyPlanIcs', () => {
  const now = new Date(Date.UTC(2026, 1, 20, 4, 5, 6));
  it('writes the calendar byte for byte', () => {
    const text = studyPlanIcs(
      'Semester, 1',
      [{ unit: 'MERQ3243', block: block({ id: 'b;1', title: 'Essay, Draft; One' }) }],
      now,
    );
    expect(text).toBe(
      [
        'BEGIN:VCALENDAR',
        'VERSION:2.0',
        'PRODID:-//Lumora//Study plan//EN',
        'CALSCALE:GREGORIAN',
        'METHOD:PUBLISH',
        'X-WR-CALNAME:Semester\\, 1',
        'BEGIN:VEVENT',
        'UID:b\\;1@study-plan.lumora.local',
        'DTSTAMP:20260220T040506Z',
        'DTSTART:20260302T093000',
        'DTEND:20260302T110000',
        'SUMMARY:MERQ3243 essay\\, draft\\; one',
        'DESCRIPTION:Quiz on Friday. Planned by Lumora.',
        'END:VEVENT',
        'END:VCALENDAR',
        '',
      ].join('\r\n'),
    );
  });

  it('escapes backslashes and line breaks', () => {
    const text = studyPlanIcs(
      'x',
      [{ unit: 'U', block: block({ id: 'a', why: 'one\\two\r\nthree\nfour' }) }],
      now,
    );
    expect(text).toContain('DESCRIPTION:one\\\\two\\nthree\\nfour. Planned by Lumora.\r\n');
  });

  it('folds a 200-character line into three, continuations starting with one space', () => {
    const lines = foldLine('S'.repeat(200));
    expect(lines.map((l) => l.length)).toEqual([73, 73, 56]);
    expect(lines.slice(1).every((l) => l.startsWith(' ') && l[1] === 'S')).toBe(true);
  });

  it('never splits an emoji or a multi-byte character at a fold, and keeps lines within 75 octets', () => {
    const line = `${'a'.repeat(72)}😀${'é'.repeat(60)}`;
    const lines = foldLine(line);
    const enc = new TextEncoder();
    expect(lines[0]).toBe('a'.repeat(72));
    expect(lines[1].startsWith(' 😀')).toBe(true);
    expect(lines.every((l) => enc.encode(l).length <= 75)).toBe(true);
    expect(lines.map((l, i) => (i === 0 ? l : l.slice(1))).join('')).toBe(line);
    expect(lines.join('')).not.toMatch(/\uFFFD/);
  });
});

describe('the study-block store', () => {
  beforeEach(() => localStorage.clear());

  it('sorts blocks and ignores ones without an id or date', () => {
    localStorage.setItem(
      studyBlocksKey,
      JSON.stringify({ B: [block({ id: '2', date: '2026-03-01' }), { date: 'x' }], A: [block({ id: '1' })] }),
    );
    expect(allStudyBlocks().map((e) => e.block.id)).toEqual(['2', '1']);
    localStorage.setItem(studyBlocksKey, '[1]');
    expect(allStudyBlocks()).toEqual([]);
  });

  it('a refused write answers so and leaves the blocks as they were', () => {
    const kept = block({ id: '1' });
    expect(saveStudyBlock('A', kept)).toEqual([kept]);
    whileStorageIsFull(() => {
      expect(saveStudyBlock('A', block({ id: '2' }))).toBeNull();
      expect(saveStudyBlocks([{ unit: 'B', block: block({ id: '3' }) }])).toBe(false);
      expect(removeStudyBlock('A', '1')).toBe(false);
    });
    expect(allStudyBlocks()).toEqual([{ unit: 'A', block: kept }]);
  });

  it('a removed exam-plan block is skipped until a new plan for its assessment', () => {
    const exam = block({ id: 'exam:a1:2026-03-10', date: '2026-03-10', source: 'exam', assessmentId: 'a1' });
    saveStudyBlock('MERQ3243', exam);
    removeStudyBlock('MERQ3243', exam.id);
    expect([...readSkippedExamPlans()]).toEqual([exam.id]);
    applyExamPlan(['a1'], [exam], new Date(2026, 2, 1));
    expect(readSkippedExamPlans().size).toBe(0);
    expect(localStorage.getItem('lumora-exam-plan-skipped')).toBeNull();
    expect(allStudyBlocks().map((e) => e.block.id)).toEqual([exam.id]);
  });

  it('a new plan replaces future exam blocks and keeps today and earlier', () => {
    const past = block({ id: 'exam:a1:2026-03-01', date: '2026-03-01', source: 'exam', assessmentId: 'a1' });
    const future = block({
      id: 'exam:a1:2026-03-09',
      date: '2026-03-09',
      source: 'exam',
      assessmentId: 'a1',
    });
    const other = block({ id: 'exam:b2:2026-03-09', date: '2026-03-09', source: 'exam', assessmentId: 'b2' });
    for (const b of [past, future, other]) saveStudyBlock('MERQ3243', b);
    const fresh = block({ id: 'exam:a1:2026-03-12', date: '2026-03-12', source: 'exam', assessmentId: 'a1' });
    applyExamPlan(['a1'], [fresh], new Date(2026, 2, 1, 10));
    expect(allStudyBlocks().map((e) => e.block.id)).toEqual([past.id, other.id, fresh.id]);
  });
});

describe('calendar helpers', () => {
  it('lists the timed classes of a day in start order, none when hidden', () => {
    const ev = (uid: string, h: number, allDay?: true) => ({
      uid,
      start: new Date(2026, 2, 2, h).toISOString(),
      end: new Date(2026, 2, 2, h + 1).toISOString(),
      title: uid,
      ...(allDay ? { allDay } : {}),
    });
    const events = [ev('late', 15), ev('early', 9), ev('all', 0, true)];
    expect(classItemsOn(new Date(2026, 2, 2), new Set(), events).map((c) => [c.key, c.start])).toEqual([
      ['early', '09:00'],
      ['late', '15:00'],
    ]);
    expect(classItemsOn(new Date(2026, 2, 2), new Set(['timetable']), events)).toEqual([]);
  });

  it.each([
    ['Zoom meeting', false],
    ['Room 204', true],
    ['TBA', false],
    ['', false],
    ['Microsoft Teams', false],
  ])('%s names a place: %s', (where, yes) => {
    expect(namesAPlace(where)).toBe(yes);
  });

  it('writes times, durations and the attention line', () => {
    expect(shortTime('09:30')).toBe('9:30');
    expect(durationText(90)).toBe('1 hour 30 minutes');
    expect(durationText(120)).toBe('2 hours');
    expect(durationText(0)).toBe('');
    expect(needsAttentionText(['Canvas'])).toBe('Canvas needs attention. Open Connections to fix it.');
    expect(needsAttentionText(['Canvas', 'Timetable', 'AI'])).toBe(
      'Canvas, Timetable and AI need attention. Open Connections to fix it.',
    );
  });
});

describe('deadline chips of a day', () => {
  const a = (id: string, due: Date | null, status = 'todo') => ({
    id,
    unit: 'MERQ3243',
    name: id,
    due: due ? due.toISOString() : null,
    status,
  });
  const exam = (
    assessment: ReturnType<typeof a>,
    at: Date | null,
    source: 'canvas' | 'timetable' | 'manual' | 'none',
    dated = true,
  ) => ({ assessment, at: at ? at.toISOString() : null, dated, source });
  const day = new Date(2026, 2, 9);

  it.each([
    // [what, exam's own time and source, chip keys on the 9th, on the 12th]
    ['a platform-dated exam stays on its due date', [new Date(2026, 2, 9, 9), 'canvas'], ['x'], []],
    ['a timetable exam moves to its sitting', [new Date(2026, 2, 12, 13), 'timetable'], [], ['exam:x']],
    ['an undated planning default is no dated exam', [new Date(2026, 2, 12, 9), 'none', false], ['x'], []],
  ] as const)('%s', (_what, [at, source, dated], on9, on12) => {
    const x = a('x', new Date(2026, 2, 9, 9));
    const schedule = [exam(x, at, source, dated ?? true)];
    expect(dayItems(day, [x], schedule).map((i) => i.key)).toEqual(on9);
    expect(dayItems(new Date(2026, 2, 12), [x], schedule).map((i) => i.key)).toEqual(on12);
  });

  it('lists assessments due that day, marks done ones, then the dated exams', () => {
    const items = dayItems(
      day,
      [
        a('late', new Date(2026, 2, 9, 23, 59), 'submitted'),
        a('other', new Date(2026, 2, 10, 9)),
        a('none', null),
      ],
      [exam(a('final', null), new Date(2026, 2, 9, 13), 'manual')],
    );
    expect(items.map((i) => [i.key, i.done])).toEqual([
      ['late', true],
      ['exam:final', false],
    ]);
    expect(chipLabel(items[1])).toBe('MERQ3243 final, due Mon 9 Mar, 13:00');
    expect(chipUrgent(items[1], new Date(2026, 2, 8, 12))).toBe(true);
    expect(chipUrgent(items[0], new Date(2026, 2, 8, 12))).toBe(false);
  });
});

describe('places, class kinds and event lines', () => {
  it.each([
    ['Room 204', 'UQBY', 'Room 204, UQBY'],
    ['  Building   7,  Room 3 ', 'UQBY', 'Building 7, Room 3, UQBY'],
    ['Quenby University Hall', 'UQBY', 'Quenby University Hall'],
    ['12 Smith Street', 'UQBY', '12 Smith Street'],
    ['Hall B, Sydney NSW', 'UQBY', 'Hall B, Sydney NSW'],
    ['Room 204', null, 'Room 204'],
  ])('%s with campus %s searches for %s', (where, campus, place) => {
    expect(mapPlace(where, campus)).toBe(place);
  });

  it('builds the maps address with the place as its query', () => {
    expect(mapsUrl('Room 2, A&B')).toBe('https://maps.apple.com/?q=Room%202%2C%20A%26B');
  });

  it('writes an event line, leaving empty parts out', () => {
    expect(eventLine(new Date(2026, 2, 2), '09:30', '11:00')).toBe(
      'Mon 2 Mar, 9:30 to 11:00, 1 hour 30 minutes',
    );
    expect(eventLine(null, '09:00', '09:00')).toBe('9:00 to 9:00');
  });
});

describe('month grid helpers', () => {
  it.each([
    // [year, month, first Monday, weeks]
    [2026, 2, '2026-02-23', 6],
    [2026, 5, '2026-06-01', 5],
    [2027, 1, '2027-02-01', 4],
  ])('%i-%i starts %s and has %i weeks', (y, m, first, count) => {
    const weeks = monthWeeks(y, m);
    expect(weeks).toHaveLength(count);
    expect(isoDate(weeks[0][0])).toBe(first);
    expect(weeks.at(-1)![6].getDay()).toBe(0);
  });

  it('joins the counts of a cell, leaving zeros out', () => {
    expect(monthSummary(1, 0, 2)).toBe('1 class, 2 exam plan');
    expect(monthSummary(3, 1, 0)).toBe('3 classes, 1 study');
    expect(monthSummary(0, 0, 0)).toBe('');
  });
});
