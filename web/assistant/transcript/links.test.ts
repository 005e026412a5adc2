import { describe, expect, it } from 'vitest';
import { safeAppLink } from './links';

describe('safeAppLink', () => {
  it.each([
    ['/units/qxwv1001/weeks/7?stream=lecture', '/units/QXWV1001/weeks/7?stream=lecture'],
    ['/units/QXWV1001/weeks/07', '/units/QXWV1001/weeks/7'],
    ['/today/', '/today'],
    ['/deadlines?id=a-12', '/deadlines?id=a-12'],
    ['/revise?tab=exams&unit=stat1001', '/revise?unit=STAT1001&tab=exams'],
    [
      '/brain?note=STAT1001/Week%2003/Lecture.md&tab=notes',
      '/brain?tab=notes&note=STAT1001%2FWeek+03%2FLecture.md',
    ],
    ['/settings/ai', '/settings/ai'],
    ['/study/12345?week=3&mode=notes', '/study/12345?week=3&mode=notes'],
    ['/units/stat1001/assessments/Essay%20one', '/units/STAT1001/assessments/Essay%20one'],
    ['/units/STAT1001/notes?week=4', '/units/STAT1001/notes?week=4'],
    // Old paths resolve to the page they became before the check.
    ['/assistant', '/vessa'],
    ['/help', '/settings/help'],
  ])('accepts %s as %s', (target, canonical) => {
    expect(safeAppLink(target)).toBe(canonical);
  });

  it.each([
    ['a week past the term', '/units/QXWV1001/weeks/14'],
    ['two leading slashes', '//evil.example/units'],
    ['an unknown settings section', '/settings/keys'],
    ['an outside address', 'https://example.com/today'],
    ['a script address', 'javascript:alert(1)'],
    ['a repeated query key', '/revise?unit=STAT1001&unit=HIST2040'],
    ['a key the page does not take', '/today?next=/brain'],
    ['a stream that is not one', '/units/STAT1001/weeks/3?stream=lab'],
    ['a bad unit code', '/units/STAT10/weeks/3'],
    ['a notes path that climbs', '/brain?note=../secrets.md'],
    ['a notes path from the root', '/brain?note=%2Fetc%2Fpasswd'],
    ['an assessment id of "..%2F" segments', '/units/STAT1001/assessments/..%2F..%2FOther'],
    ['an assessment id that is "%2E%2E"', '/units/STAT1001/assessments/%2E%2E'],
    ['an assessment id ending in a ".." segment', '/units/STAT1001/assessments/Essay%2F..'],
    ['a backslash in an id', '/units/STAT1001/assessments/a%5Cb'],
    ['a zero-width character in a value', '/deadlines?id=a%E2%80%8Bb'],
    ['a character outside the allowed set', '/units/STAT1001 /weeks'],
    ['an undecodable id', '/units/STAT1001/assessments/%E0%A4%A'],
    ['a page that does not exist', '/admin'],
    ['not text', 42],
  ])('refuses %s', (_what, target) => {
    expect(safeAppLink(target)).toBeNull();
  });

  it('refuses a target longer than 480 characters', () => {
    expect(safeAppLink('/deadlines?id=' + 'a'.repeat(470))).toBeNull();
  });
});
