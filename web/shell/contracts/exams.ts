// What the exam timetable lends: the sitting of each unit, merged with the details the student typed.
import type { TimetableEvent } from '../../study/timetable/ics';

export interface ExamSitting {
  name?: string | null;
  /** ISO time of the sitting, or null when the timetable has not set one. */
  when: string | null;
  venue?: string | null;
  seat?: string | null;
  conditions?: string | null;
  source: 'timetable' | 'manual' | 'canvas' | 'none';
}

/** An upcoming exam of the exam schedule, with its time when one is known. */
export interface ScheduledExam {
  assessment: { id: string; unit: string; name: string; due: string | null };
  /** ISO time, or null. */
  at: string | null;
  /** The date is real, not the planning default. */
  dated: boolean;
  source: 'timetable' | 'manual' | 'canvas' | 'none';
}

export interface ExamSlots {
  examSitting?: (unit: string) => ExamSitting | null;
  /** The upcoming exams of the given assessments, merged with the timetable and typed details. */
  examSchedule?: (input: {
    assessments: readonly { id: string; unit: string; name: string; due: string | null; status: string }[];
    events: readonly TimetableEvent[] | null;
    today: Date;
  }) => readonly ScheduledExam[];
}
