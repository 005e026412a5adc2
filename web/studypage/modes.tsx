// The Study page's own panels: the unit's cards due, its exam preparation and its open work.
import { useState } from 'react';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { useSlot } from '../shell/registry';
import { plural } from '../lib/text';
import { useUnitCardsDue } from '../revision/sources';
import { minutesText } from '../revision/schedule';
import { Button, dueText, EmptyState, Skeleton, type UnitColour } from '../ui';
import { openAssessments } from './study';

interface Open {
  id: string;
  unit: string;
  name: string;
  due: string | null;
  weight: number | null;
  status: string;
}

export function CardsDueMode({
  unit,
  now,
  tone,
}: {
  unit: string;
  now: Date;
  tone: (code: string) => UnitColour | null;
}) {
  const cards = useUnitCardsDue(unit, now);
  const Review = useSlot('CardReview');
  const [reviewing, setReviewing] = useState(false);
  if (reviewing && Review)
    return <Review unit={unit} today={now} tone={tone} onStop={() => setReviewing(false)} />;
  if (cards.loading) return <Skeleton aria-busy="true" className="h-24" />;
  if (cards.due === 0)
    return (
      <EmptyState
        title={`Nothing due for ${unit} today`}
        body="Make cards from your notes with Make more, then Flashcards. They join your review queue."
        action={<PageLink to={paths.revise(unit)}>Open Revise</PageLink>}
      />
    );
  return (
    <div data-slot="cards-due-mode" className="flex flex-col gap-2">
      <p className="type-title">{`${plural(cards.due, 'card')} due`}</p>
      <p className="text-ink-2">
        {`${unit} · ${minutesText(cards.minutes)}. Space shows the answer, 1 to 4 grades it, Esc stops.`}
      </p>
      <div className="flex flex-wrap items-center gap-3">
        {Review ? (
          <Button onClick={() => setReviewing(true)}>Start review</Button>
        ) : (
          <PageLink to={`${paths.revise(unit)}&review=1`} className="font-semibold">
            Start review
          </PageLink>
        )}
        <PageLink to={paths.revise(unit)}>{`All of ${unit}'s cards`}</PageLink>
      </div>
    </div>
  );
}

export function ExamMode({
  unit,
  exam,
  now,
}: {
  unit: string;
  exam: { name: string; due?: string | Date | number | null } | null;
  now: Date;
}) {
  const Practice = useSlot('PracticeMaker');
  return (
    <div data-slot="exam-mode" className="flex flex-col gap-3">
      <div className="flex flex-col gap-1">
        <p className="text-sm text-ink-3">Next exam</p>
        <p className="font-semibold">
          {exam ? `${exam.name} · ${dueText(exam.due ?? null, now)}` : `No exam on your list for ${unit}`}
        </p>
        <PageLink to={paths.revise(unit)} className="text-sm">
          Exam plan and coverage
        </PageLink>
      </div>
      {Practice ? <Practice units={[unit]} unit={unit} primary /> : null}
    </div>
  );
}

export function AssignmentMode({
  unit,
  assessments,
  now,
}: {
  unit: string;
  assessments: readonly Open[];
  now: Date;
}) {
  const open = openAssessments(assessments, unit);
  if (open.length === 0)
    return (
      <EmptyState
        title={`Nothing open for ${unit}`}
        body="Assessments arrive with each Canvas sync. Everything submitted or marked is on the unit's Assessments."
        action={<PageLink to={paths.unitAssessments(unit)}>Open Assessments</PageLink>}
      />
    );
  return (
    <ul data-slot="assignment-mode" className="flex flex-col divide-y divide-line">
      {open.map((a) => (
        <li key={a.id} className="flex flex-wrap items-baseline gap-x-3 gap-y-1 py-2">
          <span className="font-semibold">{a.name}</span>
          <span className="text-sm text-ink-2">
            {a.due ? dueText(a.due, now) : 'No due date'}
            {a.weight !== null ? ` · ${a.weight}%` : ''}
          </span>
          <span className="ms-auto flex gap-3 text-sm">
            <PageLink to={paths.deadlines(a.id)}>Rubric and AI rule</PageLink>
            <PageLink to={paths.unitAssessments(unit)}>Workspace</PageLink>
          </span>
        </li>
      ))}
    </ul>
  );
}
