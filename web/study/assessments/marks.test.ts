import { describe, expect, it, vi } from 'vitest';

vi.hoisted(() => {
  process.env.TZ = 'Australia/Sydney';
});

import {
  bandNeedText,
  degreeWam,
  dueItems,
  dueWithinWeek,
  gradeBand,
  greeting,
  marksSummary,
  neededForAverage,
  nextBandNeeds,
  nextUpItem,
  nextUpLead,
  nextUpLink,
  packCardSpans,
  projectedAverage,
  solveForAssessment,
  targetMarkOf,
  todayStarters,
  unitFigure,
  unitsStanding,
  unitStanding,
  wamByTerm,
  weightedAverage,
  type MarksAssessment,
  type MarksClass,
  type NextUpItem,
} from './marks';

let seq = 0;
const a = (fields: Partial<MarksAssessment>): MarksAssessment => ({
  id: `a${++seq}`,
  unit: 'COMP1010',
  name: 'Task',
  due: null,
  weight: null,
  mark: null,
  status: 'todo',
  ...fields,
});

const needsOf = (standing: ReturnType<typeof unitStanding>) =>
  Object.fromEntries(standing.needs.map((n) => [n.band, n.state === 'needed' ? n.need : n.state]));

describe('gradeBand', () => {
  it.each([
    [100, 'HD'],
    [85, 'HD'],
    [84.99, 'D'],
    [75, 'D'],
    [74.9, 'CR'],
    [65, 'CR'],
    [64.99, 'P'],
    [50, 'P'],
    [49.9, 'F'],
    [0, 'F'],
  ])('%s is %s', (mark, band) => expect(gradeBand(mark)).toBe(band));
});

describe('unitStanding', () => {
  const worked = () => [
    a({ name: 'Essay', weight: 20, mark: 80 }),
    a({ name: 'Report', weight: 30, mark: 60 }),
    a({ name: 'Final Exam', weight: 50, due: '2026-06-10T09:00:00+10:00' }),
  ];

  it('solves for the final exam and words what it needs', () => {
    const s = unitStanding(worked());
    expect(s).toMatchObject({
      totalW: 100,
      markedW: 50,
      remainingW: 50,
      banked: 34,
      current: 68,
      solveW: 50,
      otherW: 0,
    });
    expect(s.solveFor?.name).toBe('Final Exam');
    expect(s.expect).toBe(68);
    expect(s.projected).toBe(68);
    expect(needsOf(s)).toEqual({ P: 32, CR: 62, D: 82, HD: 'out-of-reach' });
    const next = nextBandNeeds(s)!;
    expect(next.band).toBe('CR');
    expect(bandNeedText(s, next)).toBe('You need 62 on the final exam for a Credit.');
    expect(bandNeedText(s, s.needs[3])).toBe(
      'A High Distinction is out of reach: it would take more than 100 on the final exam.',
    );
  });

  it('holds a hurdle final to its minimum even when the arithmetic asks for less', () => {
    const s = unitStanding([
      a({ weight: 60, mark: 95 }),
      a({ name: 'Final exam', weight: 40, hurdle: true, final: true }),
    ]);
    expect(needsOf(s).P).toBe(50);
    expect(s.hurdles).toMatchObject([{ min: 50, mark: null, state: 'pending' }]);
    // The student's own target replaces the default 50, clamped to 0..100.
    const hurdleId = s.hurdles[0].assessment.id;
    const own = unitStanding(
      s.hurdles.map((h) => h.assessment),
      { hurdles: { [hurdleId]: 60 } },
    );
    expect(own.needs[0].need).toBe(60);
    expect(targetMarkOf(s.hurdles[0].assessment, { [hurdleId]: 140 })).toBe(100);
    expect(targetMarkOf(s.hurdles[0].assessment, { [hurdleId]: Number.NaN })).toBe(50);
    expect(targetMarkOf({ ...s.hurdles[0].assessment, hurdle: false })).toBeNull();
  });

  it('reports hurdle states met and missed', () => {
    const s = unitStanding(
      [a({ weight: 50, mark: 40, hurdle: true }), a({ weight: 50, mark: 70, hurdle: true })],
      {
        hurdles: {},
      },
    );
    expect(s.hurdles.map((h) => h.state)).toEqual(['missed', 'met']);
  });

  it('marks bands secured or missed once everything is marked', () => {
    const s = unitStanding([a({ weight: 40, mark: 70 }), a({ weight: 60, mark: 70 })]);
    expect(needsOf(s)).toEqual({ P: 'secured', CR: 'secured', D: 'missed', HD: 'missed' });
    expect(bandNeedText(s, s.needs[1])).toBe('A Credit is secured.');
    expect(bandNeedText(s, s.needs[2])).toBe(
      'Everything is marked, and the unit finished below a Distinction.',
    );
    expect(nextBandNeeds(s)).toBeNull();
    // An average a hair under the floor through floating point still secures the band.
    const edge = unitStanding([a({ weight: 30, mark: 65 - 1e-12 }), a({ weight: 70, mark: 65 })]);
    expect(edge.needs[1].state).toBe('secured');
  });

  it('has nothing to reach without weights', () => {
    const s = unitStanding([a({ weight: null }), a({ weight: 0, mark: 90 })]);
    expect(s.totalW).toBe(0);
    expect(s.unweighted).toHaveLength(2);
    expect(s.needs.every((n) => n.state === 'out-of-reach' && n.need === null)).toBe(true);
    expect(s.projected).toBeNull();
    expect(bandNeedText(s, s.needs[0])).toBeNull();
  });

  it('solves across what is left when no exam remains', () => {
    const s = unitStanding([a({ weight: 50, mark: 60 }), a({ name: 'Project', weight: 50 })]);
    expect(s.solveFor).toBeNull();
    expect(s.solveW).toBe(50);
    expect(needsOf(s)).toMatchObject({ P: 40, CR: 70 });
    expect(bandNeedText(s, s.needs[1])).toBe('You need 70 across what is left for a Credit.');
    const easy = unitStanding([a({ weight: 90, mark: 100 }), a({ name: 'Quiz', weight: 10 })]);
    expect(bandNeedText(easy, easy.needs[0])).toBe('A Pass is secured, whatever happens on what is left.');
  });

  it('takes the assumed mark on other remaining work from the expectation', () => {
    const s = unitStanding(
      [a({ weight: 20, mark: 50 }), a({ name: 'Lab report', weight: 30 }), a({ name: 'Exam', weight: 50 })],
      { expect: 80 },
    );
    expect(s).toMatchObject({ solveW: 50, otherW: 30, expect: 80 });
    // (65*100 - 1000 - 80*30) / 50 = 62
    expect(s.needs[1].need).toBe(62);
    expect(unitStanding([a({ weight: 10 })], { expect: Number.NaN }).expect).toBe(70);
    expect(unitStanding([a({ weight: 10 })], { expect: 130 }).expect).toBe(100);
  });

  it('ignores excluded assessments and marks that are grade texts', () => {
    const s = unitStanding([
      a({ weight: 50, mark: 80 }),
      a({ weight: 50, mark: 'Pass' }),
      a({ name: 'Final exam', weight: 40, excluded: true }),
    ]);
    expect(s).toMatchObject({ totalW: 100, markedW: 50, solveFor: null });
  });
});

describe('solveForAssessment', () => {
  it('prefers the final, then the heavier, then the earlier one', () => {
    const mid = a({ name: 'Midsem test', weight: 30, due: '2026-04-01' });
    const exam = a({ name: 'Exam', weight: 30, due: '2026-03-01' });
    const undated = a({ name: 'Exam B', weight: 30 });
    const final = a({ name: 'Oral', weight: 10, final: true });
    expect(solveForAssessment([mid, exam, undated])).toBe(exam);
    expect(solveForAssessment([mid, exam, final])).toBe(final);
    expect(solveForAssessment([a({ name: 'Exam', weight: 20 }), mid])).toBe(mid);
    // A kind the student set wins over the name.
    expect(solveForAssessment([a({ name: 'Final exam', weight: 50, kind: 'assignment' })])).toBeNull();
    expect(
      solveForAssessment([a({ name: 'Viva', weight: 50, group: 'Examinations', kind: 'exam' })])?.name,
    ).toBe('Viva');
  });
});

describe('averages', () => {
  it('weights marks by credit and counts skipped entries', () => {
    expect(
      weightedAverage([
        { mark: 80, credit: 6 },
        { mark: 60, credit: 6 },
      ]),
    ).toEqual({ value: 70, units: 2, credit: 12 });
    expect(
      weightedAverage([
        { mark: 80, credit: 12 },
        { mark: 50, credit: 0 },
        { mark: 60, credit: 6 },
      ])?.units,
    ).toBe(3);
    expect(weightedAverage([{ mark: 80, credit: 0 }])).toBeNull();
    expect(weightedAverage([{ mark: Number.NaN, credit: 6 }])).toBeNull();
  });

  it('puts past results and current units together for the degree', () => {
    const past = [
      { code: 'MATH1001', mark: 90, credit: 6, term: 'S1 2025', name: '' },
      { code: 'MATH1002', mark: 60, credit: 12, term: 'S2 2025', name: '' },
      { code: 'MATH1003', mark: 75, credit: 6, term: 'S1 2025', name: '' },
    ];
    expect(degreeWam(past, [{ mark: 70, credit: 6 }])?.value).toBe(71);
    expect(wamByTerm(past).map((t) => [t.term, t.units.length, t.wam?.value])).toEqual([
      ['S1 2025', 2, 82.5],
      ['S2 2025', 1, 60],
    ]);
    const units = [
      { code: 'COMP1010', name: 'A', score: 80 },
      { code: 'COMP1020', name: 'B', score: null },
      { code: 'COMP1030', name: 'C', score: 70, scoreFromEdits: true },
      { code: 'COMP1040', name: 'D', score: 60, scoreFromEdits: true },
    ];
    expect(marksSummary(units, past)).toEqual({
      average: 70,
      degree: (90 * 6 + 60 * 12 + 75 * 6 + 80 * 6 + 70 * 6 + 60 * 6) / 42,
      edited: 'From your edited marks in COMP1030 and COMP1040.',
    });
    expect(marksSummary(units.slice(0, 2), [])).toEqual({ average: 80, degree: null });
  });

  it('projects averages towards targets', () => {
    const units = [
      { code: 'COMP1010', name: 'A', score: 80 },
      { code: 'COMP1020', name: 'B', score: null },
    ];
    const standings = unitsStanding(units, [
      a({ unit: 'COMP1010', weight: 50, mark: 80 }),
      a({ unit: 'COMP1010', weight: 50 }),
      a({ unit: 'COMP1020', weight: 40, mark: 50, excluded: true }),
    ]);
    expect(standings).toEqual([
      { code: 'COMP1010', name: 'A', score: 80, banked: 40, markedW: 50, remainingW: 50 },
      { code: 'COMP1020', name: 'B', score: null, banked: 0, markedW: 0, remainingW: 100 },
    ]);
    const p = projectedAverage(standings, { COMP1020: 60 })!;
    expect(p.per).toEqual([
      { code: 'COMP1010', target: 80, mark: 80 },
      { code: 'COMP1020', target: 60, mark: 60 },
    ]);
    expect(p).toMatchObject({ average: 70, banked: 40, remaining: 1.5 });
    expect(projectedAverage([], {})).toBeNull();
    // (75 * 2 - 40) / 1.5
    expect(neededForAverage(75, standings)).toBeCloseTo(73.333, 3);
    expect(neededForAverage(75, [])).toBeNull();
    expect(neededForAverage(75, [{ ...standings[0], remainingW: 0 }])).toBeNull();
  });
});

describe('due items and next-up', () => {
  const now = new Date('2026-04-08T10:00:00+10:00');
  const hours = (h: number) => new Date(now.getTime() + h * 3_600_000).toISOString();

  it('orders overdue first, then by due time, then heavier first', () => {
    const list = [
      a({ name: 'later', due: hours(30), weight: 10 }),
      a({ name: 'late', due: hours(-5) }),
      a({ name: 'heavy', due: hours(30), weight: 40 }),
      a({ name: 'done', due: hours(2), status: 'submitted' }),
      a({ name: 'doing', due: hours(3), status: 'doing' }),
      a({ name: 'undated', due: 'not a date' }),
    ];
    expect(dueItems(now, list).map((i) => i.assessment.name)).toEqual(['late', 'doing', 'heavy', 'later']);
    expect(dueItems(now, list)[0].overdue).toBe(true);
  });

  it('keeps a week either side in whole days', () => {
    const list = [
      a({ name: 'old', due: '2026-03-31T09:00:00+11:00' }),
      a({ name: 'recent', due: '2026-04-01T23:00:00+11:00' }),
      a({ name: 'edge', due: '2026-04-15T23:30:00+10:00' }),
      a({ name: 'far', due: '2026-04-16T08:00:00+10:00' }),
    ];
    expect(dueWithinWeek(now, list).map((i) => i.assessment.name)).toEqual(['recent', 'edge']);
  });

  const cls = (min: number, title = 'COMP1010 Lecture'): MarksClass => ({
    key: `c${min}`,
    at: new Date(now.getTime() + min * 60_000),
    end: new Date(now.getTime() + (min + 60) * 60_000),
    title,
    unit: 'COMP1010',
    where: 'Room 1',
  });

  it('takes a class within 90 minutes, else the nearest deadline', () => {
    const deadline = a({ name: 'Essay', due: hours(20), weight: 30 });
    expect(nextUpItem(now, [cls(91), cls(60), cls(30)], [deadline])).toMatchObject({
      kind: 'class',
      key: 'c30',
    });
    expect(nextUpItem(now, [cls(91), cls(-1)], [deadline])).toMatchObject({
      kind: 'assessment',
      id: deadline.id,
      title: 'Essay',
      weight: 30,
      overdue: false,
    });
    expect(nextUpItem(now, [], [])).toBeNull();
  });

  it('links to the deadline, the week, the unit or the calendar', () => {
    const item = nextUpItem(now, [], [a({ id: 'c:1', due: hours(1) })])!;
    expect(nextUpLink(item)).toEqual({ to: '/deadlines?id=c%3A1', label: 'Open deadline' });
    const klass = (fields: Partial<MarksClass>): NextUpItem => ({ kind: 'class', ...cls(10), ...fields });
    expect(nextUpLink(klass({ title: 'Tutorial 3', unit: 'comp1010' }))).toEqual({
      to: '/units/COMP1010/weeks/6?stream=tutorial',
      label: 'Open Week 6',
    });
    expect(nextUpLink(klass({}))).toEqual({
      to: '/units/COMP1010/weeks/6?stream=lecture',
      label: 'Open Week 6',
    });
    expect(nextUpLink(klass({ at: new Date('2031-01-05T10:00:00+11:00') }))).toEqual({
      to: '/units/COMP1010',
      label: 'Open COMP1010',
    });
    expect(nextUpLink(klass({ unit: null }))).toEqual({ to: '/calendar', label: 'Open calendar' });
    expect(nextUpLink(klass({ unit: 'COMP10' }))).toEqual({ to: '/calendar', label: 'Open calendar' });
  });

  it('words the lead of a class', () => {
    const lead = (min: number) => nextUpLead(now, { kind: 'class', ...cls(min) }).due;
    expect(nextUpLead(now, { kind: 'class', ...cls(0) })).toEqual({
      lead: 'COMP1010 Lecture',
      due: 'is starting now',
      urgent: false,
    });
    expect(lead(-5)).toBe('is starting now');
    expect(lead(1)).toBe('in 1 minute');
    expect(lead(45)).toBe('in 45 minutes');
    expect(lead(75)).toBe('at 11:15');
  });

  it('words the lead of an assessment', () => {
    const lead = (h: number) => nextUpLead(now, nextUpItem(now, [], [a({ name: 'Essay', due: hours(h) })]));
    expect(lead(47)).toEqual({ lead: 'Essay', due: 'due in 2 days', urgent: true });
    expect(lead(-30)).toEqual({ lead: 'Essay', due: 'is overdue by 30 h', urgent: true });
    expect(lead(72)).toMatchObject({ due: 'due Saturday', urgent: false });
    expect(lead(9 * 24)).toMatchObject({ due: 'due 17 April', urgent: false });
  });

  it('says when there is nothing', () => {
    expect(nextUpLead(now, null)).toEqual({
      lead: 'Nothing due and no class soon',
      due: null,
      urgent: false,
    });
    expect(nextUpLead(now, null, true).lead).toBe('Nothing here yet');
  });
});

describe('Today texts', () => {
  it.each([
    ['  Ada  Lovelace ', 'Hi, Ada'],
    ['', 'Hi'],
    [null, 'Hi'],
  ])('greets %j', (name, text) => expect(greeting(name)).toBe(text));

  it('offers starters in order', () => {
    expect(todayStarters({ dueThisWeek: true, week: 4, changed: true }).map((s) => s.label)).toEqual([
      "What's due this week",
      'Summarise week 4',
      'Plan my study',
      'What did I miss',
    ]);
    expect(todayStarters({ dueThisWeek: false, week: null, changed: false })).toEqual([
      { label: "What's due next", text: "What's due next across my units, and what is each worth?" },
      {
        label: 'Plan my study',
        text: 'Plan my study for the rest of this week around my classes and deadlines',
      },
    ]);
  });

  it.each([
    [
      [6, 6, 4],
      [6, 6, 12],
    ],
    [
      [4, 4, 4, 8],
      [4, 4, 4, 12],
    ],
    [
      [8, 6, 6],
      [12, 6, 6],
    ],
    [
      [4, 8, 12, 3],
      [4, 8, 12, 12],
    ],
    [[], []],
  ])('packs %j as %j', (widths, spans) => expect(packCardSpans(widths)).toEqual(spans));
});

describe('the unit figure', () => {
  const unit = { code: 'COMP1010', name: 'Comp', score: 74.5 };
  it.each([
    [
      'marked work',
      [a({ weight: 30, mark: 80 }), a({ weight: 20, mark: 70 }), a({ weight: 50 })],
      76,
      'Average on the 50% marked',
    ],
    [
      'excluded and unweighted left out',
      [a({ weight: 40, mark: 60 }), a({ weight: 20, mark: 100, excluded: true }), a({ mark: 90 })],
      60,
      'Average on the 40% marked',
    ],
    ['nothing marked: the platform total', [a({ weight: 40 })], 74.5, 'Canvas total'],
  ])('%s', (_, rows, value, label) => {
    const figure = unitFigure(unit, rows);
    expect(figure).toEqual({ value, label });
    // The planner's "Average on the …% marked" is the same figure.
    const current = unitStanding(rows).current;
    if (current !== null) expect(current).toBeCloseTo(figure!.value, 10);
  });

  it('is null with no marks and no platform total', () => {
    expect(unitFigure({ ...unit, score: null }, [a({ weight: 40 })])).toBeNull();
  });
});
