// The Coverage tab: every unit's week bars, or for one unit its exam countdown, figures, the
// week-by-week table, the gaps and one week's details.
import { useMemo, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { PageLink } from '../shell/PageLink';
import { saveMaterialToWeek } from '../study/materials/weekFolder';
import { AlertRow, BusyButton, Button, Drawer, EmptyState, Section, Skeleton, Stat } from '../ui';
import { paths } from '../shell/paths';
import { useZazOptional } from '../study/data/ZazProvider';
import { teachingWeekOf } from '../study/terms/terms';
import { coverageGaps, coverageSummary, nextRevisionStep } from './coverage';
import { entriesAsWeekCards, unitCoverageRows, type ReportedMisses } from './coverageRows';
import { CoverageHero, GapsCard, UnitCoverageList, WeekByWeekTable, WeekDetails } from './CoverageViews';
import type { ReviewEntry } from './deck';
import type { ExamScheduleEntry } from './examSchedule';
import { dayOf, isDue } from './schedule';
import { useCoverage } from './unitCoverage';
import { isTutorialItem, weekLabel } from './weekNotes';
import type { CoverageRow } from './coverage';

const auNumber = new Intl.NumberFormat('en-AU');

/** The line under an empty coverage view: what to connect first. */
export function coverageSetupLine(facts: { canvas: boolean; notesFolder: boolean }): string {
  if (!facts.canvas) return 'Connect Canvas in Settings to pull your units, then take a set of notes.';
  if (!facts.notesFolder)
    return 'Choose your notes folder in Settings and your notes are crossed against Canvas here.';
  return "Take a set of notes in a unit's Weeks and the map fills in a week at a time.";
}

export type SaveWeekFile = (
  fileId: string,
  unit: string,
  kind: 'lecture' | 'tutorial',
  week: number,
) => Promise<string>;

/** Saves every file of the week in turn, passing over failures, and says how it went. */
export async function saveWeekFiles(row: CoverageRow, unit: string, save: SaveWeekFile): Promise<string> {
  let saved = 0;
  let last = '';
  for (const item of row.items) {
    if (!item.fileId) continue;
    try {
      last = await save(item.fileId, unit, isTutorialItem(item.title) ? 'tutorial' : 'lecture', row.week);
      saved += 1;
    } catch {
      // A file that cannot be saved only lowers the count.
    }
  }
  if (saved === 0) return `${weekLabel(row.week)} files could not be saved`;
  return `Saved ${saved} ${saved === 1 ? 'file' : 'files'} to ${last.slice(0, Math.max(0, last.lastIndexOf('/')))}`;
}

export function CoverageTab({
  unit,
  deck,
  exams,
  misses,
  onUnit,
  onReview,
  save = saveMaterialToWeek,
}: {
  unit: string | null;
  deck: readonly ReviewEntry[];
  exams: readonly ExamScheduleEntry[];
  misses: ReportedMisses | null;
  onUnit: (unit: string) => void;
  onReview: () => void;
  save?: SaveWeekFile;
}) {
  const [saving, setSaving] = useState(false);
  const zaz = useZazOptional();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const today = useMemo(() => new Date(), []);
  const day = dayOf(today);
  const allUnits = useMemo(() => zaz?.units ?? [], [zaz?.units]);
  const codes = useMemo(() => (unit ? [unit] : allUnits.map((u) => u.code)), [unit, allUnits]);
  const { byUnit, loading, error, reload } = useCoverage(codes, today);
  const current = teachingWeekOf(today);
  const setup = coverageSetupLine({
    canvas: zaz?.live.canvasConfigured ?? false,
    notesFolder: !!zaz?.live.vault,
  });
  const settingsLink =
    !zaz?.live.canvasConfigured || !zaz?.live.vault ? (
      <PageLink to={paths.settings()}>Open settings</PageLink>
    ) : null;
  const rowsOf = (code: string) => (byUnit[code] ? unitCoverageRows(byUnit[code], deck, day, misses) : []);
  const openWeek = (code: string, week: number) => navigate(paths.unitWeeks(code, week));

  if (codes.length === 0)
    return zaz?.live.state === 'syncing' ? (
      <Skeleton className="h-40" />
    ) : (
      <Section title="Coverage">
        <EmptyState
          title="Coverage appears here once your units and notes are connected"
          body={setup}
          action={settingsLink}
        />
      </Section>
    );
  if (error)
    return (
      <AlertRow
        title="Your notes could not be read"
        action={
          <Button variant="outline" size="sm" onClick={reload}>
            Retry
          </Button>
        }
      >
        {error}
      </AlertRow>
    );
  if (loading) return <Skeleton className="h-40" />;

  if (!unit) {
    const mapped = codes
      .map((code) => {
        const weeks = rowsOf(code);
        return {
          unit: code,
          name: allUnits.find((u) => u.code === code)?.name ?? '',
          weeks,
          summary: coverageSummary(weeks),
        };
      })
      .filter((u) => u.weeks.length > 0);
    if (mapped.length === 0)
      return (
        <Section title="Coverage by unit">
          <EmptyState
            title="Coverage appears here once your units and notes are connected"
            body={setup}
            action={settingsLink}
          />
        </Section>
      );
    return (
      <div className="flex flex-col gap-4">
        <Section title="Coverage by unit" meta="Canvas modules against your notes">
          <UnitCoverageList
            units={mapped}
            onPickUnit={onUnit}
            onPickWeek={(code, week) => {
              onUnit(code);
              setParams(
                (p) => new URLSearchParams({ ...Object.fromEntries(p), unit: code, week: String(week) }),
                { replace: true },
              );
            }}
          />
        </Section>
        <div className="grid grid-cols-3 gap-3">
          <Stat label="Units mapped" value={mapped.length} sub="Canvas weeks crossed with your notes" />
          <Stat
            label="Weeks missing"
            value={mapped.reduce((s, u) => s + u.summary.missing, 0)}
            sub="Nothing written, no attempt, no card"
          />
          <Stat
            label="Cards due"
            value={deck.filter((e) => isDue(e.sched, day)).length}
            sub="Across every unit"
          />
        </div>
        <p className="text-sm text-ink-2">Pick a unit for its week by week table and its gaps.</p>
      </div>
    );
  }

  const weeks = rowsOf(unit);
  if (weeks.length === 0)
    return (
      <Section title={`Coverage ${unit}`}>
        <EmptyState
          title="Coverage appears here once this unit has weeks and notes"
          body={setup}
          action={settingsLink}
        />
      </Section>
    );
  const code = unit.toUpperCase();
  const cards = entriesAsWeekCards(deck).filter((c) => c.unit.toUpperCase() === code);
  const due = cards.filter((c) => isDue(c.sched, day)).length;
  const summary = coverageSummary(weeks);
  const gaps = coverageGaps(weeks);
  const step = nextRevisionStep(due, gaps);
  const exam = exams.find((e) => e.assessment.unit.toUpperCase() === code) ?? null;
  const withTutorials = weeks.filter((r) => r.tutorialItems > 0);
  const ownWeeks = weeks.filter((r) => r.ownWords > 0).length;
  const open = weeks.find((r) => String(r.week) === params.get('week')) ?? null;
  const setWeek = (week: number | null) =>
    setParams(
      (p) => {
        const next = new URLSearchParams(p);
        if (week === null) next.delete('week');
        else next.set('week', String(week));
        return next;
      },
      { replace: true },
    );

  const saveFiles = async (row: CoverageRow) => {
    setSaving(true);
    try {
      const said = await saveWeekFiles(row, unit, save);
      zaz?.toast(said);
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="flex flex-col gap-4" data-slot="coverage-tab">
      <CoverageHero
        unit={unit}
        exam={exam}
        summary={summary}
        weeks={weeks}
        today={today}
        current={typeof current === 'number' ? current : null}
        primary={
          step
            ? {
                label: step.label,
                onClick: () => (step.kind === 'cards' ? onReview() : openWeek(unit, step.week)),
              }
            : null
        }
      >
        Every week has notes, an attempt and a card. Sit a practice paper under time.
      </CoverageHero>
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <Stat
          label="Your notes"
          value={auNumber.format(weeks.reduce((s, r) => s + r.ownWords, 0))}
          sub={`words of your own across ${ownWeeks} weeks`}
        />
        {withTutorials.length ? (
          <Stat
            label="Tutorials done"
            value={`${withTutorials.filter((r) => r.attempt).length} of ${withTutorials.length}`}
            sub="Exams reuse tutorial questions"
          />
        ) : (
          <Stat
            label="Tutorials done"
            value={weeks.filter((r) => r.attempt).length}
            sub="No tutorial material on Canvas yet"
          />
        )}
        <Stat label="Cards due" value={due} sub={`of ${cards.length} in this unit`} />
        <Stat
          label="Answered wrong"
          value={weeks.reduce((s, r) => s + r.wrong, 0)}
          sub="Lapsed cards and self marked misses"
        />
      </div>
      <Section
        title="Week by week"
        footer={
          <span className="text-sm text-ink-2">
            A week counts as covered on your own notes, a tutorial attempt and one flashcard. AI files never
            count.
          </span>
        }
      >
        <WeekByWeekTable weeks={weeks} selected={open?.week ?? null} onOpen={(r) => setWeek(r.week)} />
      </Section>
      <GapsCard gaps={gaps} onOpen={(g) => openWeek(unit, g.week)} />
      <Drawer
        open={open !== null}
        onClose={() => setWeek(null)}
        label="Week details"
        meta={unit}
        title={open ? weekLabel(open.week) : undefined}
        actions={
          open ? (
            <>
              <Button variant="outline" onClick={() => openWeek(unit, open.week)}>
                Open notes
              </Button>
              {open.items.some((i) => i.fileId) ? (
                <BusyButton busy={saving} busyLabel="Saving" onClick={() => void saveFiles(open)}>
                  Save Canvas files
                </BusyButton>
              ) : null}
            </>
          ) : null
        }
      >
        {open ? <WeekDetails week={open} /> : null}
      </Drawer>
    </div>
  );
}
