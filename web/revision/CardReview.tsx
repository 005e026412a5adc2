// The review of one unit's cards due, for a page that hosts it in place of its own content: the
// same review screen as the Revise page, each grade stored in the card schedules at once.
import { useCallback, useMemo, useState } from 'react';
import type { CardReviewProps } from '../shell/contracts/revision';
import { gradeStoredCard } from './cardStore';
import type { ReviewEntry } from './deck';
import { useReviseSets } from './reviseDeck';
import { ReviewSession } from './ReviewSession';
import { dayOf, type Grade } from './schedule';

/** Grades cards on the day, counting the grades since the review started. */
export function useCardGrading(day: Date) {
  const [graded, setGraded] = useState(0);
  const grade = useCallback(
    (entry: ReviewEntry, g: Grade) => {
      gradeStoredCard(entry.key, g, dayOf(day));
      setGraded((n) => n + 1);
    },
    [day],
  );
  const restart = useCallback(() => setGraded(0), []);
  return { graded, grade, restart };
}

export function CardReview({ unit, today, tone, onStop }: CardReviewProps) {
  const day = useMemo(
    () => new Date(today.getFullYear(), today.getMonth(), today.getDate()),
    // One review keeps its day even when the clock passes midnight under it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [dayOf(today)],
  );
  const deck = useReviseSets(unit, day);
  const { graded, grade } = useCardGrading(day);
  return (
    <ReviewSession
      queue={deck.queue}
      today={day}
      graded={graded}
      nextDue={deck.nextDue}
      onGrade={grade}
      onStop={onStop}
      tone={(code) => tone(code.toUpperCase())}
    />
  );
}
