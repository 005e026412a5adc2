// The study data the Deadlines tests draw: live, one unit, and every action a spy.
import { vi } from 'vitest';
import { emptyNotMine, type Assessment } from '../../study/assessments/assessments';
import { fakeAssessment } from '../../study/testing/fakeAssessment';

export { fakeAssessment };
import type { ZazValue } from '../../study/data/ZazProvider';

export function fakeStudyData(
  today: Date,
  assessments: Assessment[],
  // Loose on purpose: a test gives only the fields it needs.
  over: { [K in Exclude<keyof ZazValue, 'live'>]?: unknown } & { live?: Partial<ZazValue['live']> } = {},
): ZazValue {
  const { live, ...rest } = over;
  return {
    today,
    units: [{ code: 'MERQ3243' }],
    assessments,
    unitTone: {},
    notMine: emptyNotMine(),
    notForMe: [],
    statusLock: () => null,
    setStatus: vi.fn(),
    setMark: vi.fn(),
    setNotForMe: vi.fn(),
    overrideAssessment: vi.fn(),
    resetOverrides: vi.fn(),
    addAssessment: vi.fn(),
    editAssessment: vi.fn(),
    removeAssessment: vi.fn(),
    toast: vi.fn(),
    ...rest,
    live: { state: 'live', canvasConfigured: true, ...live },
  } as unknown as ZazValue;
}
