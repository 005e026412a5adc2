// What revision lends: the study-block suggester behind "Plan my week", the flashcards due, the
// practice panel, the review and the grading of cards reviewed elsewhere. Without it, "Plan my
// week" has nothing to suggest, Today shows no cards due, the Revise page and the Study page's exam
// mode have no practice panel, the Study page reviews no cards in place and the spoken quiz has no
// cards.
import type { ComponentType } from 'react';
import type { TimetableEvent } from '../../study/timetable/ics';
import type { UnitColour } from '../../ui/units';

/** A block the suggester proposes; it reaches the calendar only when the student accepts it. */
export interface SuggestedBlock {
  id: string;
  unit: string;
  assessmentId?: string;
  /** YYYY-MM-DD */
  date: string;
  /** HH:MM */
  start: string;
  end: string;
  title: string;
  why: string;
  /** The teaching week of the block's day. */
  week?: number | null;
  kind?: 'review' | 'notes';
}

export interface SuggestInput {
  now: Date;
  /** The first day to plan (local midnight). */
  from: Date;
  events: readonly TimetableEvent[];
  assessments: readonly {
    id: string;
    unit: string;
    name: string;
    due: string | null;
    weight: number | null;
    status: string;
    kind?: string;
  }[];
  /** Every study block already kept, with its unit. */
  kept: readonly { unit: string; block: { date: string; start: string; end: string; id: string } }[];
}

export interface CardsDue {
  /** Cards due today over every unit. */
  due: number;
  /** The estimated review time in whole minutes. */
  minutes: number;
}

/** The practice panel; `onMisses` hands the page the questions missed in each teaching week. */
export interface PracticeMakerProps {
  units: readonly string[];
  /** A fixed unit, or none to let the student choose. */
  unit?: string | null;
  /** Whether its make button is the page's main action. */
  primary?: boolean;
  onMisses?: (unit: string, misses: Record<number, number>) => void;
}

/** One unit's review of the cards due, hosted in place by a page; `onStop` is Esc or Stop. */
export interface CardReviewProps {
  unit: string;
  today: Date;
  tone: (code: string) => UnitColour | null;
  onStop: () => void;
}

/** A card due today, in the order the Revise page asks it. */
export interface DueCard {
  key: string;
  front: string;
  back: string;
}

export interface RevisionSlots {
  suggestStudyBlocks?: (input: SuggestInput) => readonly SuggestedBlock[];
  useCardsDue?: () => CardsDue | null;
  PracticeMaker?: ComponentType<PracticeMakerProps>;
  CardReview?: ComponentType<CardReviewProps>;
  /** Today's due cards of a unit; null while the cards are being read. */
  useUnitDueCards?: (unit: string) => readonly DueCard[] | null;
  /** Grades a card into its schedule on today's date, as the Revise page's review does. */
  gradeCard?: (key: string, grade: number) => void;
}
