// What the pages lend each other beyond their routes: the Deadlines dialogs and questions that
// Today places, and the token reminder of Connections. Without them Today shows neither.
import type { ComponentType } from 'react';
import type { ZazValue } from '../../study/data/ZazProvider';

export interface PageSlots {
  /** The dialog that adds an assessment of the student's own. */
  AddDeadlineDialog?: ComponentType<{ open: boolean; onOpenChange: (open: boolean) => void; data: ZazValue }>;
  /** The questions about assessments listed under more than one unit. */
  CrossListQuestions?: ComponentType<{ data: ZazValue; compact?: boolean }>;
  /** The notice that the learning platform's token runs out soon. */
  CanvasTokenExpiryNotice?: ComponentType<{ className?: string }>;
}
