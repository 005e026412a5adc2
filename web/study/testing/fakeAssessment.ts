// An assessment for tests of the study rules and the pages that list them.
import type { Assessment } from '../assessments/assessments';

/** An open, undated assessment of that unit worth 10%, named after its id unless told otherwise. */
export const fakeAssessment = (over: Partial<Assessment> & { id: string }): Assessment => ({
  unit: 'MERQ3243',
  name: over.id,
  due: null,
  weight: 10,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...over,
});
