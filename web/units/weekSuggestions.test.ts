import { describe, expect, it } from 'vitest';
import { weekSuggestions, type SuggestionAssessment } from './weekSuggestions';

const now = new Date(2026, 2, 4, 12);
const inHours = (h: number) => new Date(now.getTime() + h * 3_600_000).toISOString();
const task = (over: Partial<SuggestionAssessment>): SuggestionAssessment => ({
  id: 'a1',
  unit: 'MERQ3243',
  name: 'Report',
  due: inHours(24 * 10),
  status: 'todo',
  kind: 'assignment',
  ...over,
});

function suggest({
  week = 1 as number | null,
  written = [] as string[],
  cardsDue = 0,
  assessments = [] as SuggestionAssessment[],
  disk = [] as number[],
  weeks = [] as number[],
  workspace = null as string | null,
}) {
  return weekSuggestions({
    unit: 'MERQ3243',
    week,
    store: { has: (u, s, w) => written.includes(`${u}|${s}|${w}`) },
    cardsDue,
    assessments,
    now,
    workspaceFor: () => workspace,
    diskLectures: new Set(disk),
    weeks,
  });
}

const brief = (list: ReturnType<typeof suggest>) =>
  list.map((s) => `${s.kind}: ${s.title} / ${s.sub} / ${s.action}`);

describe('suggestions for a week', () => {
  it('week 1 with no notes suggests its lecture and no gap', () => {
    expect(brief(suggest({ week: 1 }))).toEqual(['lecture: Week 01 lecture / No notes yet / Open notes']);
  });

  it('an assessment in 10 days comes after the lecture and the cards', () => {
    expect(brief(suggest({ week: 4, cardsDue: 3, assessments: [task({})] }))).toEqual([
      'lecture: Week 04 lecture / No notes yet / Open notes',
      'cards: 3 cards due / In this unit / Review',
      'assessment: Report / Due in 10 days / Start workspace',
    ]);
  });

  it('an urgent assessment comes first and the cut keeps three', () => {
    const list = suggest({
      week: 4,
      cardsDue: 1,
      assessments: [task({ due: inHours(30) })],
      workspace: 'MERQ3243/Assignments/Report',
    });
    expect(brief(list)).toEqual([
      'assessment: Report / Due within 48 hours / Open workspace',
      'lecture: Week 04 lecture / No notes yet / Open notes',
      'cards: 1 card due / In this unit / Review',
    ]);
    expect(list[0]!.target).toEqual({
      tab: 'assignments',
      unit: 'MERQ3243',
      workspace: 'MERQ3243/Assignments/Report',
    });
  });

  it('an overdue exam opens the exams; one far off leaves room for the latest gap', () => {
    expect(
      brief(
        suggest({
          week: 5,
          written: ['MERQ3243|lecture|5'],
          assessments: [task({ kind: 'exam', due: inHours(-5) })],
        }),
      ),
    ).toEqual([
      'assessment: Report / Overdue / Open exams',
      'gap: Week 04 lecture / Never written up / Open notes',
    ]);
    expect(
      brief(
        suggest({
          week: 5,
          written: ['MERQ3243|lecture|5', 'MERQ3243|lecture|4'],
          assessments: [task({ due: inHours(24 * 30) })],
        }),
      ),
    ).toEqual(['gap: Week 03 lecture / Never written up / Open notes']);
  });

  it('lecture notes written outside the app are not missing, and gaps come from weeks with modules', () => {
    expect(brief(suggest({ week: 6, disk: [6, 4], weeks: [2, 4, 6] }))).toEqual([
      'gap: Week 02 lecture / Never written up / Open notes',
    ]);
  });

  it('submitted work, other units and undated work are not suggested', () => {
    const list = suggest({
      week: null,
      assessments: [
        task({ status: 'submitted', due: inHours(2) }),
        task({ unit: 'ZOOL1001', due: inHours(2) }),
        task({ due: null }),
        task({ due: 'not a date' }),
      ],
    });
    expect(list).toEqual([]);
  });
});
