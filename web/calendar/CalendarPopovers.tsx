// What pressing a class, a deadline chip or a study block shows: the facts of that item and where
// to go from it.
import { useEffect, useRef, useState, type ReactElement, type ReactNode } from 'react';
import { Popover } from '@base-ui/react/popover';
import { Link } from 'react-router';
import { Button, dueText, statusLabels, Tag, type AssessmentStatus, type UnitColour } from '../ui';
import { paths, teachingWeek } from '../shell/paths';
import { PageLink } from '../shell/PageLink';
import { shortDate, timeHHMM } from '../study/terms/dates';
import { useRuleOf } from '../study/assessments/aiRules';
import { aiRuleLabels } from '../assistant/policy';
import type { Assessment } from '../study/assessments/assessments';
import { defaultUniversity } from '../study/terms/terms';
import {
  dateOfDay,
  eventLine,
  mapPlace,
  mapsUrl,
  namesAPlace,
  shortTime,
  studyWeekOf,
  type ClassItem,
} from './calendarRules';
import { copyText } from '../lib/clipboard';
import { classKind } from '../study/timetable/classes';
import { openExternalUrl } from '../bridge';
import type { StudyBlock } from './studyBlocks';

/** The shared frame of every calendar popover: beside its item, kept clear of the window edges. */
export function CalendarPopover({
  trigger,
  label,
  children,
}: {
  trigger: ReactElement;
  label: string;
  children: ReactNode;
}) {
  return (
    <Popover.Root>
      <Popover.Trigger render={trigger} />
      <Popover.Portal>
        <Popover.Positioner side="right" align="start" sideOffset={6} collisionPadding={12} className="z-50">
          <Popover.Popup
            aria-label={label}
            data-slot="calendar-popover"
            className="flex w-[320px] max-w-[90vw] flex-col gap-2 rounded-xl bg-surface p-4 text-sm shadow-float outline-none"
          >
            {children}
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex gap-2">
      <dt className="w-20 shrink-0 text-ink-3">{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function UnitLine({ unit, name, tone }: { unit?: string; name?: string; tone?: UnitColour | null }) {
  if (!unit) return null;
  return (
    <p className="flex items-center gap-2">
      <Tag tone={tone ?? undefined}>{unit}</Tag>
      {name ? <span className="text-ink-2">{name}</span> : null}
    </p>
  );
}

function CopyLocation({ where }: { where: string }) {
  const [state, setState] = useState<'idle' | 'copied' | 'failed'>('idle');
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    const ok = await copyText(where);
    setState(ok ? 'copied' : 'failed');
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setState('idle'), 1600);
  };
  return (
    <>
      <Button size="sm" variant="outline" onClick={() => void copy()}>
        {state === 'copied' ? 'Copied' : state === 'failed' ? 'Not copied' : 'Copy location'}
      </Button>
      <span role="status" className="sr-only">
        {state === 'copied'
          ? 'Location copied'
          : state === 'failed'
            ? 'The location could not be copied'
            : ''}
      </span>
    </>
  );
}

export function ClassPopoverBody({
  item,
  day,
  unitName,
  tone,
}: {
  item: ClassItem;
  day: Date;
  unitName?: string;
  tone?: UnitColour | null;
}) {
  const where = item.where?.trim() ?? '';
  const week = studyWeekOf(day);
  const stream = classKind(item.title);
  const studyTo = item.unit ? paths.studyUnit(item.unit, week, stream ?? null) : null;
  return (
    <>
      <UnitLine unit={item.unit} name={unitName} tone={tone} />
      <p className="font-semibold">{item.title}</p>
      <p className="text-ink-2">{eventLine(day, item.start, item.end)}</p>
      {where ? (
        <dl>
          <Fact label="Location">{where}</Fact>
        </dl>
      ) : (
        <p className="text-ink-3">The timetable has no location for this class.</p>
      )}
      {where ? (
        <div className="flex flex-wrap gap-2">
          <CopyLocation where={where} />
          {namesAPlace(where) ? (
            <Button
              size="sm"
              variant="outline"
              onClick={() =>
                void openExternalUrl(mapsUrl(mapPlace(where, defaultUniversity().campus))).catch(() => {})
              }
            >
              Open in Maps
            </Button>
          ) : null}
        </div>
      ) : null}
      {item.unit ? (
        <div className="flex flex-wrap gap-2">
          <Link to={paths.unit(item.unit)} className="underline">
            Go to unit
          </Link>
          {studyTo ? (
            <PageLink
              to={studyTo}
              title={
                teachingWeek(week) !== null ? `${item.unit}, week ${week}, in Study` : `${item.unit} in Study`
              }
              className="underline"
            >
              {teachingWeek(week) !== null ? 'Study this week' : 'Study this unit'}
            </PageLink>
          ) : null}
        </div>
      ) : null}
    </>
  );
}

const isDone = (status: string) => status === 'submitted' || status === 'marked';

/** "Due <short date>, <time>" and, unless done, " (<due text>)". */
export function dueLine(due: string, done: boolean, now: Date): string {
  const at = new Date(due);
  const base = `Due ${shortDate(at)}, ${shortTime(timeHHMM(at))}`;
  return done ? base : `${base} (${dueText(at, now)})`;
}

export const worthText = (a: Pick<Assessment, 'weight' | 'hurdle'>) =>
  `${a.weight === null ? 'Not stated' : `${a.weight}% of the unit`}${a.hurdle ? ', a hurdle' : ''}`;

function AssessmentFacts({ assessment }: { assessment: Assessment }) {
  const ruleOf = useRuleOf();
  return (
    <dl className="flex flex-col gap-1">
      <Fact label="Worth">{worthText(assessment)}</Fact>
      <Fact label="AI">
        <span data-slot="ai-rule" data-rule={ruleOf(assessment)}>
          {aiRuleLabels[ruleOf(assessment)]}
        </span>
      </Fact>
      <Fact label="Status">{statusLabels[assessment.status as AssessmentStatus] ?? assessment.status}</Fact>
    </dl>
  );
}

function AssessmentLinks({ assessment }: { assessment: Assessment }) {
  return (
    <div className="flex flex-wrap gap-3">
      <Link to={paths.deadlines(assessment.id)} className="underline">
        Open in Deadlines
      </Link>
      <Link to={paths.unit(assessment.unit)} className="underline">
        Go to unit
      </Link>
    </div>
  );
}

export function AssessmentPopoverBody({
  assessment,
  due,
  now,
  unitName,
  tone,
}: {
  assessment: Assessment;
  /** The time the chip stands for: the due date, or the exam's own time. */
  due: string;
  now: Date;
  unitName?: string;
  tone?: UnitColour | null;
}) {
  return (
    <>
      <UnitLine unit={assessment.unit} name={unitName} tone={tone} />
      <p className="font-semibold">{assessment.name}</p>
      <p className="text-ink-2">{dueLine(due, isDone(assessment.status), now)}</p>
      <AssessmentFacts assessment={assessment} />
      <AssessmentLinks assessment={assessment} />
    </>
  );
}

export function StudyBlockPopoverBody({
  block,
  unit,
  assessment,
  now,
  unitName,
  tone,
}: {
  block: StudyBlock;
  unit: string;
  assessment: Assessment | null;
  now: Date;
  unitName?: string;
  tone?: UnitColour | null;
}) {
  return (
    <>
      <UnitLine unit={unit} name={unitName} tone={tone} />
      <p className="font-semibold">{block.title}</p>
      <p className="text-ink-2">
        {`${block.source === 'exam' ? 'Exam plan' : 'Study block'} · ${eventLine(dateOfDay(block.date), block.start, block.end)}`}
      </p>
      {block.why ? (
        <dl>
          <Fact label="Why">{block.why}</Fact>
        </dl>
      ) : null}
      {assessment ? (
        <>
          <p className="font-semibold">{`Preparing for ${assessment.name}`}</p>
          {assessment.due ? (
            <p className="text-ink-2">{dueLine(assessment.due, isDone(assessment.status), now)}</p>
          ) : null}
          <AssessmentFacts assessment={assessment} />
          <AssessmentLinks assessment={assessment} />
        </>
      ) : (
        <div className="flex gap-3">
          <Link to={paths.deadlines()} className="underline">
            Open in Deadlines
          </Link>
          <Link to={paths.unit(unit)} className="underline">
            Go to unit
          </Link>
        </div>
      )}
    </>
  );
}
