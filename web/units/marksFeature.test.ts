import { describe, expect, it } from 'vitest';

import { marksGlance } from './marksFeature';

describe('the marks glance', () => {
  it.each([
    [
      { average: 71.26, degree: 68.04 },
      { label: 'Degree WAM', value: '68.0', sub: '71.3 this semester' },
    ],
    [
      { average: null, degree: 80 },
      { label: 'Degree WAM', value: '80.0', sub: undefined },
    ],
    [
      { average: 76.5, degree: null },
      { label: 'Average mark', value: '76.5', sub: 'Distinction' },
    ],
  ])('%j shows %j', (summary, glance) => {
    expect(marksGlance(summary)).toEqual([expect.objectContaining(glance)]);
  });

  it('shows nothing before any mark', () => {
    expect(marksGlance({ average: null, degree: null })).toEqual([]);
  });
});
