// What rubrics lend: the learning platform's rubric of an assignment and the assistant's check of
// the work against it. Without them no rubric is read and there is nothing to check.
export interface RubricSummary {
  /** The criteria that count towards the score. */
  criteria: readonly unknown[];
}

export interface RubricSlots {
  /** The platform's rubric, or null when the assignment has none that counts. */
  canvasRubric?: (courseId: string, assignmentId: string, unit: string) => Promise<RubricSummary | null>;
  /** Starts the check of an assessment's workspace against its rubric. */
  checkAgainstRubric?: (target: {
    assessmentId: string;
    unit: string;
    name: string;
    workspace: string;
  }) => void;
}
