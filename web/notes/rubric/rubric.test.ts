import { describe, expect, it } from 'vitest';

import { compareRubricMarks, compareWithRubric } from './compare';
import { RubricFileError, rubricFromMarkdown, rubricToMarkdown } from './file';
import { cleanText, normaliseRubric, rubricFromCanvasAssignment, rubricNumber } from './model';
import { parsePastedRubric } from './pasted';
import { isBandWord, pointsInText } from './points';

describe('normalising', () => {
  it('de-duplicates ids, strips their spaces and numbers the missing ones', () => {
    const r = normaliseRubric({
      criteria: [{ id: 'c1' }, { id: 'c1' }, { id: ' a b ' }, {}, { id: 7 }, { id: 'c1' }],
    });
    expect(r.criteria.map((c) => c.id)).toEqual(['c1', 'c1-2', 'ab', 'c4', '7', 'c1-3']);
    expect(r.criteria.map((c) => c.name)).toEqual([
      'Criterion 1',
      'Criterion 2',
      'Criterion 3',
      'Criterion 4',
      'Criterion 5',
      'Criterion 6',
    ]);
  });

  it('sorts bands highest first keeping ties in order, and fills what is missing', () => {
    const r = normaliseRubric({
      source: 'elsewhere',
      criteria: [
        {
          name: '  Argument\u00a0<b>strength</b> ',
          description: '',
          bands: [
            { label: 'Low', points: '1' },
            { label: 'Tie A', points: 5 },
            { points: 'x' },
            { label: 'Tie B', points: '5.00004' },
            { label: 'Top', points: '1,000' },
          ],
        },
      ],
    });
    expect(r.source).toBe('manual');
    expect(r.criteria[0]).toEqual({
      id: 'c1',
      name: 'Argument strength',
      points: 1000,
      bands: [
        { label: 'Top', points: 1000, description: '' },
        { label: 'Tie A', points: 5, description: '' },
        { label: 'Tie B', points: 5, description: '' },
        { label: 'Low', points: 1, description: '' },
        { label: 'Band 3', points: 0, description: '' },
      ],
    });
    expect(r.totalPoints).toBe(1000);
    expect('assessmentId' in r).toBe(false);
  });

  it('lets a total the caller gives win over the record and the sum', () => {
    const rec = { totalPoints: 50, criteria: [{ points: 10 }] };
    expect(normaliseRubric(rec).totalPoints).toBe(50);
    expect(normaliseRubric(rec, { totalPoints: 40 }).totalPoints).toBe(40);
    expect(normaliseRubric({ criteria: [{ points: 10 }, { points: 2.5 }] }).totalPoints).toBe(12.5);
  });

  it.each([
    ['1,000', 1000],
    [' -2.5 ', -2.5],
    ['1.23456', 1.2346],
    ['1e3', null],
    ['.5', null],
    [Infinity, null],
    [3, 3],
  ])('reads %j as %j', (value, n) => {
    expect(rubricNumber(value)).toBe(n);
  });

  it('cleans text: tags, references, whitespace', () => {
    expect(cleanText('<p>A&amp;B &#8211; &#x2014; &NBSP;&hellip; &bogus; &#1;x</p>\u2028y')).toBe(
      'A&B \u2013 \u2014 \u00a0\u2026 &bogus; x y'.replace('\u00a0', ' ').replace(/\s+/g, ' '),
    );
  });
});

describe('from a learning-platform assignment', () => {
  it('takes criteria, bands, the total and the ids, and finds the unit code', () => {
    const r = rubricFromCanvasAssignment({
      id: 42,
      course_id: 77,
      name: 'comp1234 essay',
      points_possible: 100,
      rubric_settings: { points_possible: 30 },
      rubric: [
        {
          id: '_1',
          description: 'Argument',
          long_description: 'Clear',
          ratings: [
            { description: 'Pass', points: 10 },
            { description: 'HD', long_description: 'Sharp', points: 20 },
          ],
        },
        'not a criterion',
      ],
    });
    expect(r).toEqual({
      source: 'canvas',
      unit: 'COMP1234',
      assessmentId: '77:42',
      totalPoints: 30,
      criteria: [
        {
          id: '_1',
          name: 'Argument',
          description: 'Clear',
          points: 20,
          bands: [
            { label: 'HD', points: 20, description: 'Sharp' },
            { label: 'Pass', points: 10, description: '' },
          ],
        },
      ],
    });
  });

  it.each([
    [{ html_url: 'https://x.edu/courses/12345/assignments/9' }, ''],
    [{ courseCode: 'Unit 54321 (S1)' }, '54321'],
    [{ name: 'Lab 12345.5' }, ''],
    [{ assignmentName: 'ABCD12345' }, ''],
  ])('finds the unit in %j as %j', (record, unit) => {
    expect(rubricFromCanvasAssignment(record).unit).toBe(unit);
  });
});

describe('points in text', () => {
  it.each([
    ['Analysis (up to 10 marks)', 10, 'Analysis'],
    ['Analysis (8\u201310 marks)', 10, 'Analysis'],
    ['Analysis (8 to 10)', 10, 'Analysis'],
    ['Structure (15%)', 15, 'Structure'],
    ['Referencing /20', 20, 'Referencing'],
    ['Referencing / 20', 20, 'Referencing'],
    ['Part 2/3', null, 'Part 2/3'],
    ['Referencing 5 marks', 5, 'Referencing'],
    ['Style 2.5 Pts', 2.5, 'Style'],
    ['10 - Analysis', 10, 'Analysis'],
    ['10 marks: Analysis', 10, 'Analysis'],
    ['Analysis', null, 'Analysis'],
  ])('%j gives %j and %j', (text, points, rest) => {
    expect(pointsInText(text)).toEqual({ points, rest });
  });

  it.each([
    ['HD', true],
    ['High Distinction', true],
    ['B+', true],
    ['Level 3', true],
    ['needs improvement', true],
    ['Argument', false],
    ['G', false],
  ])('%j is a band word: %j', (text, yes) => {
    expect(isBandWord(text)).toBe(yes);
  });
});

describe('pasted text', () => {
  it('reads headings with bullet bands, sorted, and reports a band without points', () => {
    const { rubric, issues } = parsePastedRubric(
      [
        'Essay marking guide',
        '',
        '## Argument (10 marks)',
        'How well the essay argues.',
        '- Pass (5 marks): Some argument',
        '- HD (10 marks): A sharp argument',
        '- Fail: None',
        '## Style',
        '- Good (3 pts): Clear',
      ].join('\n'),
    );
    expect(rubric.source).toBe('pasted');
    expect(rubric.criteria.map((c) => [c.name, c.points, c.description])).toEqual([
      ['Argument', 10, 'How well the essay argues.'],
      ['Style', 3, undefined],
    ]);
    expect(rubric.criteria[0].bands.map((b) => [b.label, b.points])).toEqual([
      ['HD', 10],
      ['Pass', 5],
      ['Fail', 0],
    ]);
    expect(issues.map((i) => i.message)).toEqual([
      'Band "Fail" of "Argument" has no points; it was stored as 0.',
      'No points given for "Style"; taken from its highest band (3).',
    ]);
  });

  const table = (withHeader: boolean) =>
    [
      ...(withHeader ? ['\tHD\tD\tCR\tP\tF'] : []),
      'Analysis (10)\t10 - Insightful\t8 Thorough\t7 Sound\t5 Basic\t0 Lacking',
      'Writing (5)\t5 Polished\t4\t3\t2\t0',
    ].join('\n');

  it('reads a tab table under a header of band labels', () => {
    const { rubric, issues } = parsePastedRubric(table(true));
    expect(issues).toEqual([]);
    expect(rubric.criteria[0].bands.map((b) => `${b.label}=${b.points}:${b.description}`)).toEqual([
      'HD=10:Insightful',
      'D=8:Thorough',
      'CR=7:Sound',
      'P=5:Basic',
      'F=0:Lacking',
    ]);
    expect(rubric.totalPoints).toBe(15);
  });

  it('numbers the bands of a table without a header', () => {
    const { rubric, issues } = parsePastedRubric(table(false));
    expect(issues.map((i) => i.kind)).toEqual(['no-band-labels']);
    expect(rubric.criteria[1].bands.map((b) => b.label)).toEqual([
      'Band 1',
      'Band 2',
      'Band 3',
      'Band 4',
      'Band 5',
    ]);
  });

  it('skips total rows and reports a row without a name', () => {
    const { rubric, issues, unparsed } = parsePastedRubric(
      'Criterion\tGood\tPoor\nA (2)\t2\t1\n\tstray\tcell\nTotal\t2\t',
    );
    expect(rubric.criteria).toHaveLength(1);
    expect(issues).toEqual([
      { kind: 'unparsed', message: 'A table row had no criterion name.', line: 3, text: ' | stray | cell' },
    ]);
    expect(unparsed).toEqual([' | stray | cell']);
  });

  it('reports a stated total the criteria do not reach, and keeps it', () => {
    const { rubric, issues } = parsePastedRubric(
      'Total: 40 marks\nAnalysis (10)\nStructure (10)\nReferencing (15)',
    );
    expect(rubric.totalPoints).toBe(40);
    expect(issues.map((i) => i.message)).toContain(
      'The text says the total is 40 but the criteria add up to 35.',
    );
  });

  it('reports what it could not place, and a text with no criteria', () => {
    const early = parsePastedRubric('- HD: brilliant');
    expect(early.issues.map((i) => i.message)).toEqual([
      'A band line appeared before any criterion.',
      'No rubric criteria could be read out of that text.',
    ]);
    const stray = parsePastedRubric('## A (5)\n- Good (5): ok\n- just a bullet');
    expect(stray.unparsed).toEqual(['- just a bullet']);
    expect(stray.issues.find((i) => i.kind === 'unparsed')?.message).toBe(
      'Could not tell whether this line is a criterion or a band.',
    );
  });
});

describe('the rubric file', () => {
  const rubric = normaliseRubric(
    {
      criteria: [
        {
          id: 'c1',
          name: 'Argument: core',
          description: 'Has # and :',
          points: 10,
          bands: [
            { label: 'HD', points: 10, description: 'Sharp: very' },
            { label: 'Fail', points: 0, description: '' },
          ],
        },
        { id: 'c2', name: 'Style', points: 2.5, bands: [] },
      ],
    },
    { source: 'extracted', unit: '-odd #unit', assessmentId: '77:42' },
  );

  it('survives a round trip, values that need quotes included', () => {
    const text = rubricToMarkdown(rubric, { title: 'Essay', note: 'From the outline.' });
    expect(text.split('\n').slice(0, 12)).toEqual([
      '---',
      'tags: [lumora, rubric]',
      'source: extracted',
      'unit: "-odd #unit"',
      'assessmentId: "77:42"',
      'totalPoints: 12.5',
      'criteria: 2',
      '---',
      '',
      '# Rubric: Essay',
      '',
      'From the outline.',
    ]);
    expect(text.endsWith('- **Fail** (0 pts):\n\n## Style\n- id: `c2`\n- points: 2.5\n')).toBe(true);
    expect(rubricFromMarkdown(text)).toEqual(rubric);
    expect(rubricFromMarkdown(text.replace(/\n/g, '\r\n'))).toEqual(rubric);
  });

  it.each([
    ['', 'That rubric file is empty.'],
    ['  \n', 'That rubric file is empty.'],
    ['---\nsource: canvas\n---\n\n# Rubric\n\nNothing.\n', 'No rubric criteria found in that file.'],
  ])('refuses %j', (text, message) => {
    expect(() => rubricFromMarkdown(text)).toThrow(new RubricFileError(message));
  });
});

describe('comparing with released marks', () => {
  const rubric = normaliseRubric({
    criteria: [
      {
        id: 'c1',
        name: 'Argument',
        points: 10,
        bands: [
          { label: 'HD', points: 8 },
          { label: 'Credit', points: 7 },
          { label: 'Pass', points: 5 },
        ],
      },
      { id: 'c2', name: 'Style', points: 5, bands: [{ label: 'Good', points: 5 }] },
      { id: 'c3', name: 'Sources', points: 5, bands: [] },
    ],
  });

  it('gives deltas, agreement and totals', () => {
    const result = compareRubricMarks(
      rubric,
      {
        workflow_state: 'graded',
        score: 11,
        rubric_assessment: { C1: { points: 6 }, c2: { points: 5 }, zz: { points: 1 } },
      },
      [
        { criterionId: 'c1', points: 7 },
        { name: 'style', band: 'good' },
      ],
    );
    expect(
      result.criteria.map((r) => [r.criterionId, r.actualPoints, r.predictedPoints, r.delta, r.agreement]),
    ).toEqual([
      ['c1', 6, 7, -1, 'over'],
      ['c2', 5, 5, 0, 'exact'],
      ['c3', null, null, null, 'unknown'],
    ]);
    expect(result.criteria[0]).toMatchObject({
      actualBand: 'Pass',
      matchedBy: 'points',
      predictedBand: 'Credit',
      bandDelta: 1,
    });
    expect(result).toMatchObject({
      actualTotal: 11,
      predictedTotal: 12,
      totalDelta: -1,
      unmatched: [{ criterionId: 'zz', points: 1 }],
      missing: ['c3'],
      submission: { workflowState: 'graded', gradedAt: null, score: 11, grade: null },
    });
  });

  it('takes the lower band when points sit halfway, and a rating label before points', () => {
    const half = compareRubricMarks(rubric, [{ criterionId: 'c1', points: 7.5 }], {});
    expect(half.criteria[0].actualBand).toBe('Credit');
    const rated = compareRubricMarks(
      rubric,
      [{ id: 'c1', points: 7.5, rating_id: 'r9' }],
      { c1: '8' },
      {
        ratingLabels: { r9: 'high distinction' },
      },
    );
    expect(rated.criteria[0]).toMatchObject({
      matchedBy: 'points',
      actualBand: 'Credit',
      predictedPoints: 8,
    });
    const byLabel = compareRubricMarks(
      rubric,
      [{ id: 'c1', points: 7.5, rating_id: 'r9' }],
      { c1: 'Cred' },
      {
        ratingLabels: { r9: 'HD' },
      },
    );
    expect(byLabel.criteria[0]).toMatchObject({
      matchedBy: 'rating',
      actualBand: 'HD',
      predictedBand: 'Credit',
      predictedPoints: 7,
    });
  });

  it('reads released marks in each of their shapes', () => {
    const shapes = [
      [{ criterionId: 'c2', points: 4, comments: 'ok' }],
      { rubricAssessment: [{ criterionId: 'c2', points: 4, comments: 'ok' }] },
      { c2: { points: 4, comment: 'ok' } },
    ];
    for (const shape of shapes) {
      expect(compareRubricMarks(rubric, shape, null).criteria[1]).toMatchObject({
        actualPoints: 4,
        comments: 'ok',
      });
    }
  });

  it('sets the rubric beside the latest run', () => {
    const view = compareWithRubric(
      rubric,
      { score: 9, grade: 'C', rubricAssessment: [{ criterionId: 'c1', points: 9 }] },
      [{ criterionId: 'c1', name: 'Argument', points: 8, band: 'HD' }],
    );
    expect(view).toMatchObject({
      actual: { c1: { points: 9, bandLabel: 'HD' } },
      actualTotal: 9,
      predictedTotal: 8,
      score: 9,
      grade: 'C',
    });
    expect(view.results[0].agreement).toBe('under');
    expect(compareWithRubric(rubric, null, null).predictedTotal).toBeNull();
  });
});
