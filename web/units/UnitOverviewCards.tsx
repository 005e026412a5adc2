// The cards of a unit's overview: what to do now, its project folders, the unit outline and its
// recent announcements.
import { useState } from 'react';
import { Link } from 'react-router';
import {
  Badge,
  Button,
  EmptyState,
  Section,
  SkeletonCard,
  Stat,
  StatRow,
  buttonVariants,
  dueInfo,
} from '../ui';
import { paths } from '../shell/paths';
import { PageLink } from '../shell/PageLink';
import { useHasPage } from '../shell/registry';
import { ownRuleOf, type RuleOf } from '../study/assessments/aiRules';
import { canvasAnnouncements } from '../platform/canvasReads';
import { shortDate, shortDateYear } from '../study/terms/dates';
import { assessmentKind, type Assessment } from '../study/assessments/assessments';
import { numberText, weightSummary } from '../study/assessments/assessmentEdits';
import { plural } from '../lib/text';
import { assessmentPhrase, solveForAssessment } from '../study/assessments/marks';
import { teachingWeekOf, termPhase } from '../study/terms/terms';
import type { Unit } from '../study/data/studyMerge';
import type { UnitWorkspace } from '../shell/contracts/workspaces';
import { studyFocus, type StudyFocus } from '../revision/signals';
import { hurdleTargets } from './hurdles';
import { useLoad } from './unitLoads';
import { byDueThenName } from './WeightsDialog';
import { isOpenStatus, weeksWithNotes, type UnitNote } from './unitRules';

const hour = 3_600_000;

export type NowFocus = StudyFocus;

export interface WhatToDo {
  /** Weeks so far whose lecture has no notes, or null when no teaching week is running. */
  unwritten: number[] | null;
  dueSoon: Assessment[];
  nextExam: Assessment | null;
  cardsDue: number;
  primary: NowFocus;
}

export function whatToDoNow(
  rows: readonly Assessment[],
  notes: readonly UnitNote[],
  cardsDue: number,
  now: Date,
): WhatToDo {
  const week = teachingWeekOf(now);
  const written = weeksWithNotes(notes, 'lecture');
  const unwritten =
    typeof week === 'number'
      ? Array.from({ length: week }, (_, i) => i + 1).filter((w) => !written.has(w))
      : null;
  const dated = rows.filter((a) => isOpenStatus(a.status) && a.due).sort(byDueThenName);
  const hoursTo = (a: Assessment) => (Date.parse(a.due!) - now.getTime()) / hour;
  const assignments = dated.filter((a) => assessmentKind(a) !== 'exam' && hoursTo(a) >= 0);
  const dueSoon = assignments.filter((a) => hoursTo(a) <= 14 * 24);
  const nextExam = dated.find((a) => assessmentKind(a) === 'exam' && hoursTo(a) >= 0) ?? null;
  const primary: NowFocus = studyFocus({
    assignmentHours: assignments[0] ? hoursTo(assignments[0]) : null,
    examHours: nextExam ? hoursTo(nextExam) : null,
    cardsDue,
    toWriteUp: unwritten?.length ?? 0,
    assignmentsSoon: dueSoon.length,
  });
  return { unwritten, dueSoon, nextExam, cardsDue, primary };
}

export function WhatToDoNow({ code, todo, now }: { code: string; todo: WhatToDo; now: Date }) {
  const { unwritten, dueSoon, nextExam, cardsDue, primary } = todo;
  const latest = unwritten?.length ? unwritten[unwritten.length - 1] : null;
  const variant = (focus: NowFocus) => (focus === primary ? 'default' : 'outline');
  const next = dueSoon[0];
  const hasPage = useHasPage();
  // A week's own page, while it is built; else the weeks of the unit.
  const weekTo = (week: number | null) =>
    week !== null && hasPage(paths.unitWeeks(code, week, 'lecture'))
      ? paths.unitWeeks(code, week, 'lecture')
      : paths.unitWeeks(code);
  return (
    <Section title="What to do now">
      <StatRow>
        <div className="flex flex-col gap-2" data-focus="notes">
          <Stat
            label={unwritten?.length === 1 ? 'Week to write up' : 'Weeks to write up'}
            value={unwritten?.length ?? 0}
            sub={
              unwritten === null
                ? 'No teaching week is running'
                : latest !== null
                  ? `Week ${latest} lecture: no notes`
                  : 'Every week so far is written up'
            }
          />
          <Link to={weekTo(latest)} className={buttonVariants({ variant: variant('notes'), size: 'sm' })}>
            {latest !== null && hasPage(weekTo(latest)) ? `Open week ${latest}` : 'Open weeks'}
          </Link>
        </div>
        <div className="flex flex-col gap-2" data-focus="assignments">
          <Stat
            label="Due in 2 weeks"
            value={dueSoon.length}
            sub={next ? `${next.name} ${dueInfo(next.due, now).text}` : 'Nothing open with a due date'}
          />
          <Link
            to={paths.unitAssessments(code)}
            className={buttonVariants({ variant: variant('assignments'), size: 'sm' })}
          >
            Open assessments
          </Link>
        </div>
        <div className="flex flex-col gap-2" data-focus="exams">
          <Stat
            label={cardsDue === 1 ? 'Card due' : 'Cards due'}
            value={cardsDue}
            sub={
              nextExam
                ? `${nextExam.name} ${dueInfo(nextExam.due, now).text}`
                : cardsDue > 0
                  ? 'Review them in Revise'
                  : 'Nothing due'
            }
          />
          <PageLink
            to={cardsDue > 0 ? paths.revise(code) : paths.revise(code, 'exams')}
            className={buttonVariants({ variant: variant('exams'), size: 'sm' })}
          >
            {cardsDue > 0 ? 'Review cards' : 'Exam prep'}
          </PageLink>
        </div>
      </StatRow>
    </Section>
  );
}

export function ProjectFolders({ code, folders }: { code: string; folders: readonly UnitWorkspace[] }) {
  return (
    <Section
      span={6}
      title="Project folders"
      action={
        <Link to={paths.unitAssessments(code)} className="text-sm">
          Assessments
        </Link>
      }
    >
      {folders.length === 0 ? (
        <p className="text-ink-2">
          No folders yet. Start one from an assessment and its brief, rubric and drafts are kept together
          here.
        </p>
      ) : (
        <ul className="flex flex-col gap-1.5">
          {folders.map((f) => (
            <li key={f.path} className="flex items-center gap-2">
              <Link to={paths.unitAssessments(code, f.path)}>{f.name}</Link>
              <span className="text-sm text-ink-3">
                {f.editedAt ? `Edited ${shortDate(f.editedAt)}` : 'Nothing written yet'}
              </span>
              {f.hasRubric ? <Badge>Rubric</Badge> : null}
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}

const aiWords = {
  'not-allowed': 'no AI',
  limited: 'limited',
  allowed: 'allowed',
  unknown: 'to check',
} as const;

export function outlineRows(
  unit: Unit,
  rows: readonly Assessment[],
  {
    now,
    heldInUnit,
    hurdles = hurdleTargets(),
    ruleOf = ownRuleOf,
  }: { now: Date; heldInUnit: boolean; hurdles?: Record<string, number>; ruleOf?: RuleOf },
): [string, string][] {
  const out: [string, string][] = [];
  const summary = weightSummary(rows);
  out.push([
    'Assessments',
    rows.length ? `${rows.length} · ${numberText(summary.total)}% of the mark` : 'None listed yet',
  ]);
  const exam = solveForAssessment(rows) ?? rows.find((a) => a.final) ?? null;
  if (exam) {
    const phrase = assessmentPhrase(exam.name);
    const parts = [phrase === 'the final exam' ? 'Final exam' : exam.name];
    if (exam.weight !== null) parts.push(`${numberText(exam.weight)}%`);
    if (exam.due) parts.push(shortDateYear(new Date(exam.due), now));
    out.push(['Exam', parts.join(', ')]);
  } else out.push(['Exam', 'None listed']);
  const hurdleCount = rows.filter((a) => a.hurdle || hurdles[a.id] !== undefined).length;
  out.push(['Hurdles', hurdleCount ? `${hurdleCount} recorded` : 'None recorded']);
  const counts = { allowed: 0, limited: 0, 'not-allowed': 0, unknown: 0 };
  for (const a of rows) {
    const rule = ruleOf(a);
    counts[rule === 'allowed-acknowledge' ? 'allowed' : rule] += 1;
  }
  const ai = (['allowed', 'limited', 'not-allowed', 'unknown'] as const)
    .filter((k) => counts[k] > 0)
    .map((k) => `${counts[k]} ${aiWords[k]}`);
  out.push(['AI use', ai.length ? ai.join(' · ') : 'None listed']);
  const group = rows.filter((a) => a.groupWork).length;
  if (group) out.push(['Group work', `${plural(group, 'task')}, no simple extension`]);
  if (unit.scoreFromEdits)
    out.push([
      'Your total',
      heldInUnit
        ? 'New mark, open to see'
        : unit.score === null
          ? 'Nothing marked yet'
          : `${numberText(unit.score)}%, from your edited marks`,
    ]);
  else
    out.push([
      'Canvas total',
      heldInUnit
        ? 'New mark, open to see'
        : unit.score === null
          ? 'Not released yet'
          : `${numberText(unit.score)}%`,
    ]);
  out.push(['Credit points', '6, assumed']);
  out.push(['Teaching week', termPhase(now).label]);
  return out;
}

export function UnitOutline({ rows }: { rows: [string, string][] }) {
  return (
    <Section span={6} title="Unit outline">
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1.5 text-sm">
        {rows.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-ink-3">{label}</dt>
            <dd className="text-ink">{value}</dd>
          </div>
        ))}
      </dl>
    </Section>
  );
}

const shownAtFirst = 3;

export function AnnouncementsCard({
  code,
  configured,
  now,
}: {
  code: string;
  configured: boolean;
  now: Date;
}) {
  const [all, setAll] = useState(false);
  const { load, retry } = useLoad(() => canvasAnnouncements(code, 8), code, configured);
  let body;
  if (!configured)
    body = (
      <p className="text-ink-2">
        Announcements are read from Canvas each time. Connect Canvas in Settings to see this unit&apos;s.
      </p>
    );
  else if (load.phase === 'loading') body = <SkeletonCard />;
  else if (load.phase === 'error')
    body = (
      <EmptyState
        size="sm"
        className="px-0"
        title="Announcements did not load"
        body={load.message}
        action={
          <Button variant="outline" onClick={retry}>
            Retry
          </Button>
        }
      />
    );
  else if (load.value.length === 0)
    body = (
      <EmptyState
        size="sm"
        className="px-0"
        title="No announcements in the last 30 days"
        body="New ones from this unit appear here as they are posted."
      />
    );
  else {
    const posts = all ? load.value : load.value.slice(0, shownAtFirst);
    body = (
      <>
        <ul className="flex flex-col gap-3">
          {posts.map((p, i) => {
            const at = p.posted_at ? new Date(p.posted_at) : null;
            return (
              <li key={i}>
                <div className="flex items-baseline gap-2">
                  <span className="text-ink">{p.title.trim() || 'Untitled announcement'}</span>
                  {at && !Number.isNaN(at.getTime()) ? (
                    <span className="text-sm text-ink-3">{shortDateYear(at, now)}</span>
                  ) : null}
                </div>
                <p className="line-clamp-3 text-sm whitespace-pre-line text-ink-2">{p.message}</p>
              </li>
            );
          })}
        </ul>
        {load.value.length > shownAtFirst ? (
          <Button variant="text" size="sm" className="mt-2" onClick={() => setAll((v) => !v)}>
            {all ? 'Show fewer' : `Show all ${load.value.length}`}
          </Button>
        ) : null}
      </>
    );
  }
  return <Section title="Announcements">{body}</Section>;
}
