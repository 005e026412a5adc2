import { describe, expect, it } from 'vitest';

import { modulesByWeek, modulesOfWeek, weekOfModuleName } from './weeks';

describe('weekOfModuleName', () => {
  it.each([
    ['Week 3: Data structures', 3],
    ['WEEK 03 - Trees', 3],
    ['Wk.7', 7],
    ['week_12 lab', 12],
    ['Weeks 4-5', 4],
    ['Topic 2: Graphs', 2],
    ['Module 10', 10],
    ['Lecture 5 slides', 5],
    ['Week 14 revision, topic 3', null],
    ['Week 0 orientation', null],
    ['Week 123', null],
    ['Weekly quizzes', null],
    ['Assessment 2', null],
    ['', null],
  ])('%j gives %j', (name, week) => {
    expect(weekOfModuleName(name)).toBe(week);
  });
});

describe('modulesByWeek', () => {
  const m = (...names: string[]) => names.map((name) => ({ name }));
  const weeks = (names: string[]) => modulesByWeek(m(...names)).map((x) => x.week);

  it('takes each named week when any teaching module names one', () => {
    expect(weeks(['Welcome', 'Week 1', 'Extra notes', 'Week 2', 'Assessment information'])).toEqual([
      null,
      1,
      null,
      2,
      null,
    ]);
  });

  it('numbers the teaching modules in order when none names a week', () => {
    expect(
      weeks(['Unit information', 'Foundations', 'Readings', 'Sorting', 'Final exam preparation']),
    ).toEqual([null, 1, null, 2, null]);
    const many = Array.from({ length: 15 }, (_, i) => `Part ${String.fromCharCode(65 + i)}`);
    expect(weeks(many).slice(12)).toEqual([13, null, null]);
  });

  it.each([
    ['Course outline'],
    ['Subject guide'],
    ['Assessments'],
    ['Assessment tasks'],
    ['Additional resources'],
    ['Library resources'],
    ['Reading list'],
    ['Start here'],
    ['Getting started'],
    ['Introduction to the unit'],
    ['Announcements'],
    ['Help and support'],
    ['Support'],
    ['Exams'],
    ['Final examination revision'],
    ['Past papers'],
    ['Echo 360'],
    ['echo360 recordings'],
    ['Lecture recordings'],
  ])('%j is never a week, even when it names one', (name) => {
    expect(modulesByWeek(m(name, 'Week 1'))[0].week).toBeNull();
  });

  it('keeps a whole-name exam rule from swallowing exam topics', () => {
    expect(weeks(['Exam techniques', 'Other'])).toEqual([1, 2]);
  });

  it('lists the modules of one week', () => {
    expect(modulesOfWeek(m('Week 1 a', 'Week 2', 'Week 1 b'), 1).map((x) => x.name)).toEqual([
      'Week 1 a',
      'Week 1 b',
    ]);
  });
});
