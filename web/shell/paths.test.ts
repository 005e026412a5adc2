import { describe, expect, test } from 'vitest';
import {
  isUnitCode,
  isUnitCodeStrict,
  legacyRedirect,
  paths,
  queryString,
  redirectLegacyPath,
  studyLocation,
  teachingWeek,
  unitCodeOfPath,
  withMissingParams,
} from './paths';

describe('paths', () => {
  test.each([
    [paths.today({ announcement: 'a 1', open: null }), '/today?announcement=a+1'],
    [paths.today(), '/today'],
    [paths.deadlines('a1'), '/deadlines?id=a1'],
    [paths.deadlines(''), '/deadlines'],
    [paths.studyUnit('abcd1234', 3, 'lecture'), '/study/ABCD1234?week=3&mode=lecture'],
    [paths.studyUnit('abcd1234', 14, null), '/study/ABCD1234'],
    [paths.unit('abcd1234'), '/units/ABCD1234'],
    [paths.unitWeeks('abcd1234', 3, 'lecture'), '/units/ABCD1234/weeks/3?stream=lecture'],
    [paths.unitWeeks('abcd1234', 0, 'lecture'), '/units/ABCD1234/weeks'],
    [paths.unitWeeks('abcd1234', '7', null), '/units/ABCD1234/weeks/7'],
    [
      paths.unitAssessments('abcd1234', 'ABCD1234/Assignments/Essay 1'),
      '/units/ABCD1234/assessments/ABCD1234%2FAssignments%2FEssay%201',
    ],
    [paths.unitAssessments('abcd1234'), '/units/ABCD1234/assessments'],
    [paths.unitFiles('12345'), '/units/12345/files'],
    [paths.unitNotes('abcd1234', 'n.md', 20), '/units/ABCD1234/notes?note=n.md'],
    [paths.revise('abcd1234', 'exams'), '/revise?unit=ABCD1234&tab=exams'],
    [paths.revise(), '/revise'],
    [paths.brain('Notes/a b.md', 'graph'), '/brain?tab=graph&note=Notes%2Fa+b.md'],
    [paths.vessa('p1'), '/vessa?project=p1'],
    [paths.settings(), '/settings/connections'],
    [paths.settings('memory'), '/settings/memory'],
  ])('%s', (got, want) => {
    expect(got).toBe(want);
  });

  test('a query leaves out empty values and is empty when nothing remains', () => {
    expect(
      queryString([
        ['a', ''],
        ['b', null],
        ['c', undefined],
      ]),
    ).toBe('');
    expect(
      queryString([
        ['q', 'x y&z'],
        ['n', 0],
      ]),
    ).toBe('?q=x+y%26z&n=0');
  });
});

describe('unit codes and weeks', () => {
  test.each([
    ['ABCD1234', true, true],
    ['abcd1234', true, false],
    ['12345', true, true],
    ['1234', false, false],
    ['ABCD12345', false, false],
    ['ABC1234', false, false],
  ])('%s', (code, any, strict) => {
    expect(isUnitCode(code)).toBe(any);
    expect(isUnitCodeStrict(code)).toBe(strict);
  });

  test.each([
    [3, 3],
    ['13', 13],
    [' 4 ', 4],
    [0, null],
    [14, null],
    [2.5, null],
    ['', null],
    ['3a', null],
    [null, null],
  ])('teaching week of %j', (input, want) => {
    expect(teachingWeek(input)).toBe(want);
  });

  test('the unit of a notes path is its first segment in capitals', () => {
    expect(unitCodeOfPath('abcd1234/Assignments/Essay')).toBe('ABCD1234');
    expect(unitCodeOfPath('Chats/abcd1234')).toBeNull();
    expect(unitCodeOfPath(null)).toBeNull();
  });
});

describe('studyLocation', () => {
  const current = {
    tab: 'notes',
    unit: 'ABCD1234',
    week: 4,
    stream: 'tutorial',
    workspace: 'WXYZ9876/Assignments/A',
  };
  test.each([
    [
      'nothing given keeps the current tab, unit, week and stream',
      {},
      current,
      '/units/ABCD1234/weeks/4?stream=tutorial',
    ],
    ['no current location is home without a unit', {}, {}, '/units'],
    ['a new tab drops the week and stream', { tab: 'notes' }, current, '/units/ABCD1234/weeks'],
    ['an empty unit key drops the unit', { unit: '' }, current, '/units'],
    ['exams go to Revise for the unit', { tab: 'exams' }, current, '/revise?unit=ABCD1234'],
    [
      'assignments with the unit and the workspace',
      { tab: 'assignments' },
      current,
      '/units/ABCD1234/assessments/WXYZ9876%2FAssignments%2FA',
    ],
    [
      'assignments take the unit of the workspace',
      { tab: 'assignments', unit: null },
      current,
      '/units/WXYZ9876/assessments/WXYZ9876%2FAssignments%2FA',
    ],
    [
      'assignments without any unit',
      { tab: 'assignments', unit: null, workspace: null },
      current,
      '/deadlines',
    ],
    ['home of a unit', { tab: 'home', unit: 'abcd1234' }, {}, '/units/ABCD1234'],
  ])('%s', (_, input, cur, want) => {
    expect(studyLocation(input, cur)).toBe(want);
  });
});

describe('legacyRedirect', () => {
  const duringClass = { currentClass: { unit: 'WXYZ9876', week: 5, stream: 'tutorial' as const } };
  test.each([
    ['/', null, '/today'],
    ['/inbox?x=1', null, '/today?x=1'],
    ['/assignments?id=a1', null, '/deadlines?id=a1'],
    ['/marks', null, '/units'],
    ['/library/', null, '/units'],
    ['/ask', null, '/vessa'],
    ['/privacy', null, '/settings/privacy'],
    ['/settings', null, '/settings/connections'],
    ['/settings/memory', null, null],
    ['/settings/nonsense?x=1', null, '/settings/connections?x=1'],
    ['/study', null, null],
    ['/study?x=1', null, null],
    ['/study?tab=revise&unit=abcd1234', null, '/revise?unit=ABCD1234'],
    [
      '/study?tab=notes&unit=ABCD1234&week=3&stream=tutorial&x=1',
      null,
      '/units/ABCD1234/weeks/3?stream=tutorial&x=1',
    ],
    ['/study?tab=bogus', null, '/units'],
    ['/study?tab=notes&unit=nope&week=30', null, '/units'],
    ['/study/revise?unit=abcd1234&tab=exams', null, '/revise?unit=ABCD1234&tab=exams'],
    ['/lecture?unit=ABCD1234&week=14', null, '/units/ABCD1234/weeks'],
    ['/lecture?unit=ABCD1234&week=2&x=1', null, '/units/ABCD1234/weeks/2?stream=lecture&x=1'],
    ['/lecture/old', duringClass, '/units/WXYZ9876/weeks/5?stream=tutorial'],
    ['/lecture', null, '/units'],
    ['/nowhere', null, null],
    ['/today', null, null],
  ])('%s', (from, context, want) => {
    expect(legacyRedirect(from, context ?? {})).toBe(want);
    expect(redirectLegacyPath(from, context ?? {})).toBe(want ?? from);
  });

  test('carrying a query adds only the keys the target lacks, repeated keys included', () => {
    expect(withMissingParams('/a?k=1', new URLSearchParams('k=2&m=3&m=4'))).toBe('/a?k=1&m=3&m=4');
    expect(withMissingParams('/a', new URLSearchParams(''))).toBe('/a');
  });
});
