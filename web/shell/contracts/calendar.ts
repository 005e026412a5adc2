// A study block another area hands to the calendar's study-block store (see contracts/exams.ts).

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
