import { describe, expect, it } from 'vitest';
import { classKind } from './classes';

describe('the kind of class a title names', () => {
  it.each([
    ['MERQ3243 Lecture', 'lecture'],
    ['Tute 4', 'tutorial'],
    ['Research Seminar', 'tutorial'],
    ['Lecture and tutorial', undefined],
    ['Consultation', undefined],
  ])('%s is a %s', (title, kind) => {
    expect(classKind(title)).toBe(kind);
  });
});
