import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import { isoDate } from './dates';
import {
  breakLabel,
  defaultUniversity,
  makeTerm,
  termPhase,
  termPosition,
  termShapes,
  termsInForce,
  termTables,
  teachingWeekNear,
  teachingWeekOf,
  weekInTerm,
  weeksPerTerm,
} from './terms';
import { setUniversitySource, type UniversityRow, type UniversitySource } from './universityInForce';
import { useUniversity } from './useUniversity';

const day = (ymd: string) => {
  const [y, m, d] = ymd.split('-').map(Number);
  return new Date(y, m - 1, d, 10, 30);
};

const rows: Record<string, UniversityRow> = {
  uqby: { id: 'uqby', name: 'The University of Quenby', short: 'UQBY', campus: 'The University of Quenby' },
  uts: { id: 'uts', name: 'University of Technology Sydney', short: 'UTS', campus: 'UTS, Ultimo NSW' },
  anu: { id: 'anu', name: 'Australian National University', short: 'ANU', campus: 'ANU, Acton ACT' },
  unimelb: { id: 'unimelb', name: 'University of Melbourne', short: 'Melbourne', campus: null },
};

function chosen(id: string | null): UniversitySource & { choose(next: string | null): void } {
  const listeners = new Set<() => void>();
  return {
    getUniversityId: () => id,
    findUniversity: (key) => rows[key] ?? null,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    choose(next) {
      id = next;
      for (const listener of listeners) listener();
    },
  };
}

afterEach(() => setUniversitySource(null));

describe('the default university, first semester 2026', () => {
  it.each([
    ['2026-02-22', null, 'over', 'Semester over', 'S1 starts Mon 23 Feb'],
    ['2026-02-23', 1, 'teaching', 'Week 1 of 13', 'STUVAC in 14 weeks'],
    ['2026-04-05', 6, 'teaching', 'Week 6 of 13', 'STUVAC in 8 weeks'],
    ['2026-04-06', 'break', 'break', 'Mid-semester break', 'Week 7 from Mon 13 Apr'],
    ['2026-04-12', 'break', 'break', 'Mid-semester break', 'Week 7 from Mon 13 Apr'],
    ['2026-04-13', 7, 'teaching', 'Week 7 of 13', 'STUVAC in 7 weeks'],
    ['2026-05-25', 13, 'teaching', 'Week 13 of 13', 'STUVAC in 7 days'],
    ['2026-05-31', 13, 'teaching', 'Week 13 of 13', 'STUVAC tomorrow'],
    ['2026-06-01', null, 'stuvac', 'STUVAC', 'Exams in 8 days'],
    ['2026-06-08', null, 'stuvac', 'STUVAC', 'Exams tomorrow'],
    ['2026-06-09', null, 'exams', 'Exam period', 'Ends Sat 20 Jun'],
    ['2026-06-20', null, 'exams', 'Exam period', 'Ends Sat 20 Jun'],
    ['2026-06-21', null, 'over', 'Semester over', 'S2 starts Mon 3 Aug'],
  ])('%s', (date, week, phase, label, detail) => {
    expect(teachingWeekOf(day(date))).toBe(week);
    expect(termPhase(day(date))).toEqual({ phase, label, detail });
  });

  it('names the week before the break for a day inside it', () => {
    expect(teachingWeekNear(day('2026-04-08'))).toBe(6);
    expect(teachingWeekNear(day('2026-04-13'))).toBe(7);
    expect(teachingWeekNear(day('2026-06-02'))).toBe(null);
  });

  it('gives the break position its resuming week', () => {
    const position = termPosition(day('2026-04-10'));
    expect(position.kind).toBe('break');
    if (position.kind !== 'break') return;
    expect(isoDate(position.resumes)).toBe('2026-04-13');
    expect(position.nextWeek).toBe(7);
    expect(position.term.label).toBe('S1 2026');
  });
});

describe('after the second semester', () => {
  it.each([
    ['2026-11-29', 'Results Wed 16 Dec'],
    ['2026-12-15', 'Results Wed 16 Dec'],
    ['2026-12-16', 'S1 starts Mon 22 Feb 2027'],
    ['2027-12-01', null],
    ['2031-03-01', null],
  ])('%s', (date, detail) => {
    expect(termPhase(day(date))).toEqual({ phase: 'over', label: 'Semester over', detail });
  });

  it('keeps the previous and next terms of the over position', () => {
    const position = termPosition(day('2026-12-01'));
    expect(position).toMatchObject({ kind: 'over', term: { label: 'S2 2026' }, next: { label: 'S1 2027' } });
  });
});

describe('building terms', () => {
  it('derives the study vacation and exams of the 2027 terms', () => {
    const [s1, s2] = termTables.uqby.slice(2);
    expect([s1.stuvac, s1.examStart, s1.examEnd].map(isoDate)).toEqual([
      '2027-05-31',
      '2027-06-07',
      '2027-06-19',
    ]);
    expect([s2.stuvac, s2.examStart, s2.examEnd].map(isoDate)).toEqual([
      '2027-11-08',
      '2027-11-15',
      '2027-11-27',
    ]);
    expect(s1.results).toBe(null);
  });

  it('counts break weeks only when the term has a break, and reads a number as the week count', () => {
    expect(isoDate(makeTerm('T', '2026-03-02', null).stuvac)).toBe('2026-06-01');
    const ten = makeTerm('T', '2026-03-02', '2026-04-06', null, 10);
    expect(ten).toMatchObject({ weeks: 10, breakWeeks: 1, studyLabel: 'STUVAC' });
    expect(isoDate(ten.stuvac)).toBe('2026-05-18');
    expect(weekInTerm(day('2026-05-11'), ten)).toBe(10);
    expect(weekInTerm(day('2026-05-18'), ten)).toBe(null);
  });

  it('defaults missing week counts to 13 and 1', () => {
    const bare = { start: day('2026-02-23'), breakStart: day('2026-04-06') };
    expect(weekInTerm(day('2026-04-08'), bare)).toBe('break');
    expect(weekInTerm(day('2026-05-31'), bare)).toBe(13);
    expect(weekInTerm(day('2026-06-01'), bare)).toBe(null);
    expect(weekInTerm(day('2026-02-22'), bare)).toBe(null);
  });
});

describe('other universities', () => {
  it('gives the two break weeks of the ANU', () => {
    setUniversitySource(chosen('anu'));
    for (const date of ['2026-04-06', '2026-04-12', '2026-04-13', '2026-04-19']) {
      expect(teachingWeekOf(day(date))).toBe('break');
    }
    expect(teachingWeekOf(day('2026-04-05'))).toBe(6);
    expect(teachingWeekOf(day('2026-04-20'))).toBe(7);
    expect(teachingWeekOf(day('2026-05-31'))).toBe(12);
    expect(teachingWeekNear(day('2026-04-08'))).toBe(6);
    // A week earlier is still the break, so there is no week to name.
    expect(teachingWeekNear(day('2026-04-15'))).toBe(null);
    expect(termPhase(day('2026-04-15'))).toEqual({
      phase: 'break',
      label: 'Teaching break',
      detail: 'Week 7 from Mon 20 Apr',
    });
    expect(termPhase(day('2026-05-04'))).toMatchObject({ label: 'Week 9 of 12', detail: 'Exams in 4 weeks' });
    expect(termPhase(day('2026-06-02'))).toEqual({
      phase: 'stuvac',
      label: 'Before exams',
      detail: 'Exams in 2 days',
    });
    expect(termPhase(day('2026-06-21'))).toMatchObject({ phase: 'over', detail: 'Results Wed 8 Jul' });
    expect(weeksPerTerm()).toBe(12);
    expect(breakLabel()).toBe('Teaching break');
  });

  it('gives the twelve-week terms of UTS', () => {
    setUniversitySource(chosen('uts'));
    expect(teachingWeekOf(day('2026-04-05'))).toBe(7);
    expect(teachingWeekOf(day('2026-04-08'))).toBe('break');
    expect(teachingWeekOf(day('2026-04-13'))).toBe(8);
    expect(teachingWeekOf(day('2026-05-17'))).toBe(12);
    expect(termPhase(day('2026-04-08'))).toEqual({
      phase: 'break',
      label: 'Mid-session StuVac',
      detail: 'Week 8 from Mon 13 Apr',
    });
    expect(termPhase(day('2026-05-11'))).toMatchObject({
      label: 'Week 12 of 12',
      detail: 'StuVac in 7 days',
    });
    expect(termPhase(day('2026-05-18'))).toEqual({
      phase: 'stuvac',
      label: 'StuVac',
      detail: 'Exams in 7 days',
    });
    expect(termPhase(day('2026-06-12'))).toMatchObject({ phase: 'exams', detail: 'Ends Fri 12 Jun' });
    expect(termPhase(day('2026-07-01'))).toMatchObject({ phase: 'over', detail: 'Spring starts Mon 27 Jul' });
    expect(defaultUniversity().short).toBe('UTS');
  });

  it('gives no weeks for a chosen university without a table', () => {
    setUniversitySource(chosen('unimelb'));
    expect(termsInForce()).toEqual([]);
    expect(teachingWeekOf(day('2026-03-02'))).toBe(null);
    expect(termPosition(day('2026-03-02'))).toEqual({ kind: 'over', term: null, next: null });
    expect(termPhase(day('2026-03-02'))).toEqual({ phase: 'over', label: 'Semester over', detail: null });
    expect(weeksPerTerm()).toBe(13);
    expect(breakLabel()).toBe('Mid-semester break');
    expect(defaultUniversity().id).toBe('unimelb');
  });

  it('falls back to the default university when nothing is chosen', () => {
    setUniversitySource(chosen(null));
    expect(termsInForce()).toBe(termTables.uqby);
    expect(defaultUniversity().id).toBe('uqby');
    expect(termShapes.default.weeks).toBe(weeksPerTerm());
  });

  it('follows a change of university in useUniversity', () => {
    const { result } = renderHook(() => useUniversity());
    expect(result.current.id).toBe('uqby');
    const source = chosen('uts');
    act(() => setUniversitySource(source));
    expect(result.current.id).toBe('uts');
    act(() => source.choose('anu'));
    expect(result.current.short).toBe('ANU');
    act(() => source.choose(null));
    expect(result.current.id).toBe('uqby');
  });
});
