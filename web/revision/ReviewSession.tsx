// The review: one due card at a time, the answer on request, then one of four grades by key or
// button, until nothing due is left; and the hero that counts today's cards and starts it.
import { useEffect, useState } from 'react';
import { Button, Kbd, Progress, Section, Skeleton, Tag, cn, type UnitColour } from '../ui';
import { shortDate, shortDateYear } from '../study/terms/dates';
import { dueByUnit, type ReviewEntry } from './deck';
import { gradeChoices, intervalLabel, minutesText, reviewMinutes, dayOf, type Grade } from './schedule';

export type UnitTone = (code: string) => UnitColour | null;

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** Whether a key press belongs to a field or was taken already, so the review leaves it alone. */
export function keyIsForOthers(e: KeyboardEvent): boolean {
  if (e.defaultPrevented || e.metaKey || e.ctrlKey || e.altKey) return true;
  const t = e.target;
  if (!(t instanceof HTMLElement)) return false;
  return (
    t instanceof HTMLInputElement ||
    t instanceof HTMLTextAreaElement ||
    t instanceof HTMLSelectElement ||
    t.isContentEditable
  );
}

export function closingLines(graded: number, nextDue: Date | null): [string, string] {
  return [
    graded > 0 ? `${graded} reviewed. That is everything due today.` : 'Nothing is due right now.',
    nextDue
      ? `The next cards come back on ${shortDate(nextDue)}.`
      : 'Each card comes back when it is next due.',
  ];
}

export function ReviewSession({
  queue,
  today,
  graded,
  nextDue,
  onGrade,
  onStop,
  tone,
}: {
  queue: readonly ReviewEntry[];
  today: Date;
  graded: number;
  nextDue: Date | null;
  onGrade: (entry: ReviewEntry, grade: Grade) => void;
  onStop: () => void;
  tone: UnitTone;
}) {
  const [shown, setShown] = useState(false);
  const card = queue[0] ?? null;
  const day = dayOf(today);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (keyIsForOthers(e)) return;
      if (e.key === 'Escape') {
        e.preventDefault();
        onStop();
        return;
      }
      if (!card) return;
      if (!shown && (e.key === ' ' || e.key === 'Enter')) {
        e.preventDefault();
        setShown(true);
        return;
      }
      const at = ['1', '2', '3', '4'].indexOf(e.key);
      if (shown && at >= 0) {
        e.preventDefault();
        setShown(false);
        onGrade(card, gradeChoices[at].grade);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [card, shown, onGrade, onStop]);

  if (!card) {
    const [first, second] = closingLines(graded, nextDue);
    return (
      <section
        aria-label="Review"
        className="mx-auto flex w-full max-w-[640px] flex-col gap-3 py-8 text-center"
      >
        <p className="type-section text-ink">{first}</p>
        <p className="text-sm text-ink-2">{second}</p>
        <div>
          <Button onClick={onStop}>Back to Revise</Button>
        </div>
      </section>
    );
  }

  const total = graded + queue.length;
  const grade = (g: Grade) => {
    setShown(false);
    onGrade(card, g);
  };
  return (
    <section aria-label="Review" className="mx-auto flex w-full max-w-[640px] flex-col gap-3">
      <div className="flex items-center gap-2">
        <p className="num text-sm text-ink-2">
          {`Card ${graded + 1} of ${total} · ${minutesText(reviewMinutes(queue))} left`}
        </p>
        <Button variant="ghost" size="sm" className="ms-auto" onClick={onStop}>
          Stop <Kbd>esc</Kbd>
        </Button>
      </div>
      <div className="flex flex-col gap-4 rounded-xl border border-line bg-surface p-(--pad-card)">
        <Progress label="Review progress" inline value={total === 0 ? 0 : graded / total} />
        <div className="flex items-center gap-2 text-sm text-ink-2">
          {card.set.unit ? <Tag tone={tone(card.set.unit)}>{card.set.unit}</Tag> : null}
          <span className="truncate">{card.set.title}</span>
          {card.sched.lapses > 0 ? (
            <span className="ms-auto">{`Missed ${plural(card.sched.lapses, 'time', 'times')}`}</span>
          ) : null}
        </div>
        <p className="text-2xl font-semibold text-ink" data-slot="review-front">
          {card.card.front}
        </p>
        {!shown ? (
          <div>
            <Button onClick={() => setShown(true)}>
              Show answer <Kbd>space</Kbd>
            </Button>
          </div>
        ) : (
          <>
            <hr className="border-line" />
            <p className="whitespace-pre-wrap text-ink" data-slot="review-back">
              {card.card.back}
            </p>
            <div role="group" aria-label="How well did you know it?" className="grid grid-cols-4 gap-2">
              {gradeChoices.map((c, i) => (
                <Button
                  key={c.grade}
                  variant="outline"
                  className="h-auto flex-col py-2"
                  onClick={() => grade(c.grade)}
                >
                  <span>{c.label}</span>
                  <span className="num text-xs text-ink-3">{intervalLabel(card.sched, c.grade, day)}</span>
                  <Kbd className="hidden md:inline-flex">{String(i + 1)}</Kbd>
                </Button>
              ))}
            </div>
          </>
        )}
      </div>
    </section>
  );
}

export function CardsDueHero({
  queue,
  total,
  nextDue,
  today,
  loading,
  primary,
  onStart,
  tone,
}: {
  queue: readonly ReviewEntry[];
  total: number;
  nextDue: Date | null;
  today: Date;
  loading: boolean;
  primary: boolean;
  onStart: () => void;
  tone: UnitTone;
}) {
  if (loading)
    return (
      <Section tier="hero" aria-label="Cards due">
        <Skeleton className="mb-2 h-8 w-32" />
        <Skeleton className="h-4 w-64" />
      </Section>
    );
  if (queue.length > 0)
    return (
      <Section tier="hero" aria-label="Cards due">
        <div className="flex flex-wrap items-end gap-4">
          <div className="flex flex-col gap-1">
            <p className="flex items-baseline gap-2">
              <span className="num text-4xl font-semibold text-ink">{queue.length}</span>{' '}
              <span className="text-ink-2">{queue.length === 1 ? 'card due today' : 'cards due today'}</span>
            </p>
            <p className="text-sm text-ink-2">{minutesText(reviewMinutes(queue))}</p>
            <ul className="flex flex-wrap gap-2 text-sm" aria-label="Due by unit">
              {dueByUnit(queue).map((u) => (
                <li key={u.unit ?? ''} className="flex items-center gap-1">
                  {u.unit ? (
                    <Tag tone={tone(u.unit)}>{u.unit}</Tag>
                  ) : (
                    <span className="text-ink-3">Other</span>
                  )}
                  <span className="num">{u.count}</span>
                </li>
              ))}
            </ul>
          </div>
          <Button size="lg" variant={primary ? 'default' : 'outline'} className="ms-auto" onClick={onStart}>
            Start review
          </Button>
        </div>
      </Section>
    );
  const cards = plural(total, 'card', 'cards');
  const when = nextDue ? shortDateYear(nextDue, today) : null;
  return (
    <Section tier="hero" aria-label="Cards due">
      <p className={cn('type-section text-ink')}>{total > 0 ? 'Nothing due today' : 'No cards yet'}</p>
      <p className="text-sm text-ink-2">
        {total === 0
          ? 'Make a study set from your notes below, or press Make in a class. Cards join your deck once you approve them.'
          : when
            ? `${cards} in your deck. The next come back ${when}.`
            : `${cards} in your deck.`}
      </p>
    </Section>
  );
}
