import { describe, expect, test } from 'vitest';
import {
  assessmentOfPath,
  scopeLabel,
  scopeOfPath,
  scopeStarters,
  starterAsText,
  type ScopeAssessment,
  type ScopeWorkspace,
} from './scope';

const assessments: ScopeAssessment[] = [
  { id: '77:901', unit: 'QXWV1001', name: 'Lab report' },
  { id: '77:902', unit: 'QXWV1001', name: 'Final exam' },
];
const workspaces: ScopeWorkspace[] = [
  { path: 'QXWV1001/Assignments/Lab report', name: 'Lab report folder', assessmentId: '77:901' },
  { path: 'QXWV1001/Assignments/Own essay', name: 'My essay', assessmentId: null },
];

describe('the scope a page suggests', () => {
  test.each([
    ['/study/qxwv1001', '', { kind: 'unit', unit: 'QXWV1001' }],
    ['/units/qxwv1001/weeks/3', '', { kind: 'unit', unit: 'QXWV1001', week: 3, label: 'Week 3' }],
    ['/units/QXWV1001/weeks', '', { kind: 'unit', unit: 'QXWV1001' }],
    ['/units/QXWV1001/weeks/14', '', { kind: 'unit', unit: 'QXWV1001' }],
    ['/units/QXWV1001/files', '', { kind: 'unit', unit: 'QXWV1001' }],
    [
      '/units/QXWV1001/assessments/QXWV1001%2FAssignments%2FLab%20report',
      '',
      {
        kind: 'project',
        unit: 'QXWV1001',
        dir: 'QXWV1001/Assignments/Lab report',
        assessmentId: '77:901',
        label: 'Lab report',
      },
    ],
    [
      '/units/QXWV1001/assessments/QXWV1001%2FAssignments%2FOwn%20essay',
      '',
      {
        kind: 'project',
        unit: 'QXWV1001',
        dir: 'QXWV1001/Assignments/Own essay',
        assessmentId: null,
        label: 'My essay',
      },
    ],
    [
      '/units/QXWV1001/assessments/QXWV1001%2FAssignments%2FGone',
      '',
      {
        kind: 'project',
        unit: 'QXWV1001',
        dir: 'QXWV1001/Assignments/Gone',
        assessmentId: null,
        label: 'Gone',
      },
    ],
    // A folder that climbs out of the notes folder is no project.
    ['/units/QXWV1001/assessments/..%2F..%2Fetc', '', { kind: 'unit', unit: 'QXWV1001' }],
    [
      '/deadlines',
      'id=77:901',
      {
        kind: 'project',
        unit: 'QXWV1001',
        dir: 'QXWV1001/Assignments/Lab report',
        assessmentId: '77:901',
        label: 'Lab report',
      },
    ],
    [
      '/deadlines',
      'id=77:902',
      { kind: 'unit', unit: 'QXWV1001', assessmentId: '77:902', label: 'Final exam' },
    ],
    ['/deadlines', 'id=nope', { kind: 'none' }],
    ['/deadlines', '', { kind: 'none' }],
    ['/revise', 'unit=qxwv1001', { kind: 'unit', unit: 'QXWV1001' }],
    ['/revise', 'unit=bad', { kind: 'none' }],
    ['/today', '', { kind: 'none' }],
    ['/vessa', '', { kind: 'none' }],
  ])('%s?%s', (path, query, scope) => {
    expect(scopeOfPath(path, query, assessments, workspaces)).toEqual(scope);
  });

  test('the unit whose workspaces load first', () => {
    expect(assessmentOfPath('/units/qxwv1001/assessments/x', '', assessments)).toBe('QXWV1001');
    expect(assessmentOfPath('/deadlines', 'id=77:902', assessments)).toBe('QXWV1001');
    expect(assessmentOfPath('/deadlines', 'id=zz', assessments)).toBeNull();
    expect(assessmentOfPath('/units/qxwv1001/weeks/2', '', assessments)).toBeNull();
  });

  test('labels', () => {
    expect(scopeLabel({ kind: 'unit', unit: 'QXWV1001', week: 5 })).toBe('Week 5');
    expect(scopeLabel({ kind: 'unit', unit: 'QXWV1001' })).toBeNull();
    expect(scopeLabel({ kind: 'none' })).toBeNull();
  });
});

describe('starters', () => {
  const labels = (...args: Parameters<typeof scopeStarters>) => scopeStarters(...args).map((s) => s.label);
  const notes = { hasNotes: true, aiBlocked: false };
  const noNotes = { hasNotes: false, aiBlocked: false };

  test.each([
    [{ kind: 'none' } as const, notes, ['Plan my week', 'Deadlines', 'Explain', 'My notes']],
    [{ kind: 'none' } as const, noNotes, ['Plan my week', 'Deadlines', 'Explain', 'Quiz me']],
    [{ kind: 'none' } as const, { hasNotes: true, aiBlocked: true }, ['Plan my week']],
    [{ kind: 'unit', unit: 'QXWV1001' } as const, notes, ["What's due in QXWV1001", 'Explain', 'Quiz me']],
    [
      { kind: 'unit', unit: 'QXWV1001', week: 4 } as const,
      notes,
      ['Summarise week 4', 'Quiz me on week 4', 'What did I miss'],
    ],
    [
      { kind: 'unit', unit: 'QXWV1001', week: 4 } as const,
      noNotes,
      ['Summarise week 4', 'Quiz me on week 4', 'Explain'],
    ],
    [
      { kind: 'unit', unit: 'QXWV1001', assessmentId: '77:902' } as const,
      notes,
      ['What the rubric rewards', 'Explain the brief', "What's left"],
    ],
    [
      { kind: 'project', unit: 'QXWV1001', dir: 'QXWV1001/Assignments/Lab report', vessa: 'p1' } as const,
      notes,
      ['What the rubric rewards', 'Explain the brief', "What's left"],
    ],
    [
      { kind: 'project', unit: '', dir: 'Vessa/Thesis', vessa: 'p1' } as const,
      notes,
      ["What's in here", 'Make flashcards', 'Plan the work'],
    ],
    [{ kind: 'unit', unit: 'QXWV1001' } as const, { hasNotes: true, aiBlocked: true }, []],
  ])('%j %j', (scope, facts, expected) => {
    expect(labels(scope, facts)).toEqual(expected);
  });

  test('texts carry the unit and week', () => {
    const [summary] = scopeStarters({ kind: 'unit', unit: 'QXWV1001', week: 4 }, notes);
    expect(summary).toEqual({
      label: 'Summarise week 4',
      text: 'Summarise week 4 of QXWV1001 in five points',
    });
  });

  test.each([
    ["What's due in the next two weeks?", "Ask me what's due in the next two weeks"],
    ['Can you check my draft?', 'Ask me can you check my draft'],
    ['Summarise week 4 of QXWV1001 in five points', 'Ask me to summarise week 4 of QXWV1001 in five points'],
    [
      "Make a flashcard deck from this project's knowledge",
      "Ask me to make a flashcard deck from this project's knowledge",
    ],
    [
      'Quiz me on week 4 of QXWV1001, one question at a time',
      'Ask me to quiz me on week 4 of QXWV1001, one question at a time',
    ],
    ['Osmosis and diffusion  ', 'Ask me about osmosis and diffusion'],
    ['Whatever comes up', 'Ask me about whatever comes up'],
  ])('starterAsText(%j)', (text, expected) => {
    expect(starterAsText(text)).toBe(expected);
  });
});
