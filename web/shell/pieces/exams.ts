// Seam for the exam timetable: the sitting of each unit, merged with the details the student typed.
export interface ExamSitting {
  name?: string | null;
  /** ISO time of the sitting, or null when the timetable has not set one. */
  when: string | null;
  venue?: string | null;
  seat?: string | null;
  conditions?: string | null;
  source: 'timetable' | 'manual' | 'canvas' | 'none';
}

export interface ExamPieces {
  examSitting?: (unit: string) => ExamSitting | null;
}

export const exams: ExamPieces = {};
