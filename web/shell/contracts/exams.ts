// What the exam timetable lends: the sitting of each unit, merged with the details the student
// typed, the exam schedule, and the study-block store the exam plan writes to.
import type { TimetableEvent } from '../../study/timetable/ics';

export interface ExamSitting {
  name?: string | null;
  when: string | null;
  venue?: string | null;
  seat?: string | null;
  conditions?: string | null;
  source: 'timetable' | 'manual' | 'canvas' | 'none';
}

/** An upcoming exam of the exam schedule, with its time when one is known. */
export interface ScheduledExam {
  assessment: { id: string; unit: string; name: string; due: string | null; weight?: number | null };
  /** ISO time, or null. */
  at: string | null;
  /** The date is real, not the planning default. */
  dated: boolean;
  source: 'timetable' | 'manual' | 'canvas' | 'none';
  venue?: string;
  seat?: string;
  conditions?: string;
  /** The details came from the unit's older record, which the student wrote. */
  viaUnit?: boolean;
}

/** A stored study block with its unit, as the plan card reads and writes them. */
export interface PlanEntry {
  unit: string;
  block: {
    id: string;
    date: string;
    start: string;
    end: string;
    title: string;
    why: string;
    unit: string;
    source: 'exam' | 'week';
    assessmentId?: string;
  };
}

/** What the calendar's study-block store offers the plan card. */
export interface PlanStore {
  applyExamPlan: (
    assessmentIds: readonly string[],
    blocks: readonly PlanEntry['block'][],
    now: Date,
    skipped: readonly string[],
  ) => boolean;
  readSkippedExamPlans: () => Set<string>;
  /** Saves the blocks as a calendar file; answers how it went. */
  exportCalendar: (
    name: string,
    entries: readonly PlanEntry[],
    fileName: string,
  ) => Promise<'saved' | 'cancelled' | 'copied' | 'failed'>;
}

/** The study-block store as the Revise page reads it: the plan card's store and every stored block. */
export interface StudyBlockStore extends PlanStore {
  allStudyBlocks: () => PlanEntry[];
  /** Adds a study block under its unit, replacing one with its id; null when storage refused it. */
  saveStudyBlock?: (unit: string, block: PlanEntry['block']) => readonly PlanEntry['block'][] | null;
}

export interface ExamPlanCardProps {
  exams: readonly ScheduledExam[];
  entries: readonly PlanEntry[];
  events: readonly TimetableEvent[];
  today: Date;
  onChanged: () => void;
  toast: (text: string) => void;
  store: PlanStore;
}

export interface ExamSlots {
  examSitting?: (unit: string) => ExamSitting | null;
  /** The upcoming exams of the given assessments, merged with the timetable and typed details. */
  examSchedule?: (input: {
    assessments: readonly { id: string; unit: string; name: string; due: string | null; status: string }[];
    events: readonly TimetableEvent[] | null;
    today: Date;
  }) => readonly ScheduledExam[];
  /** The calendar's study blocks, lent to the page that hosts the exam plan and to plans Vessa writes. */
  studyBlockStore?: StudyBlockStore;
}
