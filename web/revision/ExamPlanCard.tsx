// The exam plan card: tick the exams to plan for, keep or skip each proposed block, and put the
// kept ones on the calendar, copy them as Markdown or save them for a phone.
import { useMemo, useState } from 'react';
import { useLocation, useSearchParams } from 'react-router';
import { PageLink } from '../shell/PageLink';
import { BusyButton, Button, Section, cn } from '../ui';
import { paths } from '../shell/paths';
import type { ExamPlanCardProps } from '../shell/contracts/exams';
import { copyText } from '../lib/clipboard';
import { shortDate } from '../study/terms/dates';
import { dateOfBlock } from './studyBlocks';
import { examPlanMarkdown, hoursText, planMinutes } from './examPlan';
import { examWhenText } from './examSchedule';
import { asScheduleEntry, examPlanView, type PlanChoices } from './examPlanView';
import { ExamDetailsSheet } from './ExamDetailsSheet';
import { saveFailedText } from '../ui/settingsToast';

const noChoices: PlanChoices = { ticks: {}, skips: {} };
const shownAtFirst = 5;
const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
const day = (date: string) => shortDate(dateOfBlock(date));

export function ExamPlanCard({ exams, entries, events, today, onChanged, toast, store }: ExamPlanCardProps) {
  const [choices, setChoices] = useState<PlanChoices>(noChoices);
  const [showAll, setShowAll] = useState(false);
  const [busy, setBusy] = useState(false);
  const [params, setParams] = useSearchParams();
  const onCalendar = useLocation().pathname === paths.calendar();
  // The stored skips are read again whenever the stored blocks change.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const storedSkipped = useMemo(() => store.readSkippedExamPlans(), [store, entries]);
  const view = useMemo(
    () => examPlanView({ exams, entries, events, now: today, choices, storedSkipped }),
    [exams, entries, events, today, choices, storedSkipped],
  );
  const open = exams.find((e) => e.assessment.id === params.get('exam')) ?? null;
  const setOpen = (id: string | null) =>
    setParams(
      (p) => {
        const next = new URLSearchParams(p);
        if (id) next.set('exam', id);
        else next.delete('exam');
        return next;
      },
      { replace: true },
    );

  const anyPlanned = view.planned.size > 0;
  const skippedShown = view.shown.filter((b) => view.skipped(b.id));
  const label =
    view.inSync && view.kept.length ? 'On your calendar' : anyPlanned ? 'Update calendar' : 'Add to calendar';

  const add = () => {
    setBusy(true);
    try {
      const saved = store.applyExamPlan(
        view.inScope,
        view.kept,
        today,
        skippedShown.map((b) => b.id),
      );
      if (!saved) {
        onChanged();
        toast(saveFailedText);
        return;
      }
      setChoices(noChoices);
      onChanged();
      toast(
        view.kept.length
          ? `${count(view.kept.length, 'study block', 'study blocks')} on your calendar`
          : 'Exam plan taken off your calendar',
      );
    } finally {
      setBusy(false);
    }
  };
  const copy = async () => {
    const ok = await copyText(examPlanMarkdown('Exam plan', view.kept));
    toast(ok ? 'Plan copied as markdown' : 'The plan could not be copied to the clipboard');
  };
  const exportIcs = async () => {
    const outcome = await store.exportCalendar(
      'Exam plan',
      view.kept.map((block) => ({ unit: block.unit, block })),
      'exam-plan.ics',
    );
    if (outcome === 'saved') toast("Saved exam-plan.ics. Open it to add the blocks to your phone's calendar");
    else if (outcome === 'copied')
      toast('The file could not be saved, so the calendar text is on your clipboard');
    else if (outcome === 'failed') toast('That file could not be saved. Copy the plan instead');
  };
  const tick = (id: string) => setChoices((c) => ({ ...c, ticks: { ...c.ticks, [id]: !view.ticked(id) } }));
  const skip = (id: string) => setChoices((c) => ({ ...c, skips: { ...c.skips, [id]: !view.skipped(id) } }));
  const keepAll = () =>
    setChoices((c) => ({
      ...c,
      skips: { ...c.skips, ...Object.fromEntries(view.shown.map((b) => [b.id, false])) },
    }));

  const first = view.kept[0];
  const last = view.kept[view.kept.length - 1];
  const visible = showAll ? view.shown : view.shown.slice(0, shownAtFirst);

  return (
    <>
      <Section
        aria-label="Exam plan"
        title="Exam plan"
        meta="Spaced study blocks up to each exam"
        action={onCalendar ? null : <PageLink to={paths.calendar()}>Open calendar</PageLink>}
        footer={
          exams.length
            ? 'Blocks are placed around your classes and your other study blocks, and nothing is written until you press Add to calendar.'
            : undefined
        }
      >
        {exams.length === 0 ? (
          <div className="flex flex-col gap-1">
            <p className="font-semibold">No exams to plan for yet</p>
            <p className="text-ink-2">
              An assessment called an exam or a final appears here once Canvas lists it, or once you add it in
              Deadlines.
            </p>
            <PageLink to={paths.deadlines()}>Open Deadlines</PageLink>
          </div>
        ) : (
          <div className="flex flex-col gap-4">
            <ul className="flex flex-col gap-1">
              {exams.map((e) => {
                const id = e.assessment.id;
                const onCal = entries.filter(
                  (x) => x.block.source === 'exam' && x.block.assessmentId === id,
                ).length;
                return (
                  <li
                    key={id}
                    className={cn(
                      'flex flex-wrap items-center gap-3 rounded-lg px-2 py-1',
                      open === e && 'bg-hover',
                    )}
                  >
                    <input
                      type="checkbox"
                      aria-label={`Plan for ${e.assessment.unit} ${e.assessment.name}`}
                      checked={view.ticked(id)}
                      disabled={!e.at}
                      onChange={() => tick(id)}
                    />
                    <span className="font-mono text-sm">{e.assessment.unit}</span>
                    <span className="font-semibold">{e.assessment.name}</span>
                    <span className="text-ink-2">{examWhenText(e, today)}</span>
                    {onCal ? (
                      <span className="hidden text-ink-3 lg:inline">{`${onCal} on your calendar`}</span>
                    ) : null}
                    <Button variant="ghost" size="sm" className="ml-auto" onClick={() => setOpen(id)}>
                      {e.dated ? 'Details' : 'Set date'}
                    </Button>
                  </li>
                );
              })}
            </ul>
            {view.shown.length === 0 ? (
              <p className="text-ink-2">
                {exams.some((e) => view.ticked(e.assessment.id))
                  ? 'There is no room left before these exams for a study block.'
                  : 'Tick an exam to see its plan.'}
              </p>
            ) : (
              <div className="flex flex-col gap-2">
                <p className="text-ink-2">
                  {view.kept.length
                    ? `${count(view.kept.length, 'block', 'blocks')}, ${hoursText(planMinutes(view.kept))} from ${day(first.date)} to ${day(last.date)}, around your classes${skippedShown.length ? `, ${skippedShown.length} skipped` : ''}`
                    : 'Every block is skipped, so nothing goes on your calendar'}
                </p>
                <ul className="flex flex-col gap-1">
                  {visible.map((b) => {
                    const off = view.skipped(b.id);
                    return (
                      <li
                        key={b.id}
                        className={cn('flex flex-wrap items-center gap-3', off && 'text-ink-3 line-through')}
                      >
                        <input
                          type="checkbox"
                          aria-label={`${off ? 'Skipping' : 'Keeping'} ${b.unit} ${b.title}, ${day(b.date)}, ${b.start} to ${b.end}`}
                          checked={!off}
                          onChange={() => skip(b.id)}
                        />
                        <span>{day(b.date)}</span>
                        <span className="num">{`${b.start} to ${b.end}`}</span>
                        <span className="font-mono text-sm">{b.unit}</span>
                        <span>{b.title}</span>
                      </li>
                    );
                  })}
                </ul>
                <div className="flex flex-wrap gap-2">
                  {view.shown.length > shownAtFirst ? (
                    <Button variant="ghost" size="sm" onClick={() => setShowAll((s) => !s)}>
                      {showAll ? 'Show fewer' : `Show all ${view.shown.length}`}
                    </Button>
                  ) : null}
                  {skippedShown.length ? (
                    <Button variant="ghost" size="sm" onClick={keepAll}>
                      Keep all
                    </Button>
                  ) : null}
                </div>
              </div>
            )}
            <div className="flex flex-wrap gap-2">
              <BusyButton
                busy={busy}
                busyLabel="Adding"
                variant={view.inSync ? 'outline' : 'default'}
                disabled={view.inSync}
                onClick={add}
              >
                {label}
              </BusyButton>
              <Button variant="outline" disabled={view.kept.length === 0} onClick={() => void copy()}>
                Copy plan as markdown
              </Button>
              <Button variant="outline" disabled={view.kept.length === 0} onClick={() => void exportIcs()}>
                Export for your phone
              </Button>
            </div>
          </div>
        )}
      </Section>
      <ExamDetailsSheet
        exam={open ? asScheduleEntry(open) : null}
        today={today}
        onClose={() => setOpen(null)}
        onChanged={onChanged}
        toast={toast}
      />
    </>
  );
}
