// What the calendar lends other areas: putting one study block on the student's plan.

/** A study block as another area hands it over; the calendar keeps it under its unit. */
export interface PlannedBlock {
  id: string;
  /** YYYY-MM-DD */
  date: string;
  /** HH:MM, local. */
  start: string;
  end: string;
  unit: string;
  title: string;
  why: string;
}

export interface CalendarSlots {
  saveStudyBlock?: (unit: string, block: PlannedBlock) => void;
}
