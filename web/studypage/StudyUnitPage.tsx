// One unit's Study page: the week's session workspace with the unit and week pickers above it and
// the board of study modes, or the panel of the mode picked, in place of its document; all driven
// by the address (/study/<code>?week=N&mode=M), which changes in place.
import { useEffect, useState } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import { PageLink } from '../shell/PageLink';
import { paths } from '../shell/paths';
import { useSlot, useSlots } from '../shell/registry';
import type { ZazValue } from '../study/data/ZazProvider';
import type { Unit } from '../study/data/studyMerge';
import { teachingWeekNear } from '../study/terms/terms';
import { useUnitCardsDue } from '../revision/sources';
import { Button, cn, unitDotClass } from '../ui';
import { AutoStartNotice } from './OnNowNotice';
import type { ImportBatch } from '../shell/contracts/noteImport';
import { AssignmentMode, CardsDueMode, ExamMode } from './modes';
import { PickerMenu } from './PickerMenu';
import {
  modeStatusLine,
  nextOfKind,
  saveLastStudied,
  sessionStore,
  sessionStream,
  studyAddress,
  studyModes,
  unitStudyFacts,
  type StudyMode,
} from './study';
import { GetMaterialsIn, StudyStage } from './StudyStage';
import { useUnitCanvasWeeks } from './useUnitCanvasWeeks';

export function UnitPicker({
  unit,
  units,
  tone,
  nextLine,
  onPick,
}: {
  unit: Unit;
  units: readonly Unit[];
  tone: ZazValue['unitTone'];
  nextLine: (code: string) => string;
  onPick: (code: string) => void;
}) {
  const named = (u: Unit) => (u.name && u.name !== u.code ? u.name : '');
  return (
    <PickerMenu
      label={`Unit: ${unit.code} ${named(unit)}`.trim()}
      menuLabel="Units"
      button={
        <span className="flex items-center gap-2">
          <span aria-hidden="true" className={cn('size-2 rounded-full', unitDotClass(tone[unit.code]))} />
          <span className="font-semibold">{unit.code}</span>
          {named(unit) ? <span className="hidden text-ink-2 lg:inline">{named(unit)}</span> : null}
        </span>
      }
      items={units.map((u) => ({
        id: u.code,
        label: `${u.code} ${named(u)}`.trim(),
        checked: u.code === unit.code,
        content: (
          <span className="flex items-start gap-2">
            <span aria-hidden="true" className={cn('mt-2 size-2 rounded-full', unitDotClass(tone[u.code]))} />
            <span className="flex flex-col">
              <span>
                <span className="font-semibold">{u.code}</span> {named(u)}
              </span>
              <span className="text-sm text-ink-3">{nextLine(u.code)}</span>
            </span>
          </span>
        ),
      }))}
      onPick={onPick}
    />
  );
}

export function WeekPicker({
  week,
  current,
  filesOf,
  onPick,
}: {
  week: number;
  current: number | null;
  filesOf: (week: number) => number | null;
  onPick: (week: number) => void;
}) {
  const marker = (w: number) => (w === current ? ' · this week' : '');
  return (
    <div className="flex items-center gap-1" role="group" aria-label="Week">
      <Button variant="ghost" size="sm" disabled={week <= 1} onClick={() => onPick(week - 1)}>
        Previous week
      </Button>
      <PickerMenu
        label={`Week ${week}${marker(week)}`}
        menuLabel="Weeks"
        button={<span>{`Week ${week}${marker(week)}`}</span>}
        items={Array.from({ length: 13 }, (_, i) => {
          const w = i + 1;
          const files = filesOf(w);
          return {
            id: String(w),
            label: `Week ${w}${marker(w)}`,
            checked: w === week,
            content: (
              <span className="flex items-center gap-2">
                {`Week ${w}${marker(w)}`}
                {files ? (
                  <span
                    role="img"
                    aria-label={`${files} files on Canvas`}
                    className="size-1.5 rounded-full bg-action"
                  />
                ) : null}
              </span>
            ),
          };
        })}
        onPick={(id) => onPick(Number(id))}
      />
      <Button variant="ghost" size="sm" disabled={week >= 13} onClick={() => onPick(week + 1)}>
        Next week
      </Button>
    </div>
  );
}

export function ModeTabs({ mode, onPick }: { mode: StudyMode; onPick: (mode: StudyMode | null) => void }) {
  return (
    <div className="flex flex-wrap items-center gap-1">
      <div role="group" aria-label="What you are studying" className="flex flex-wrap gap-1">
        {studyModes.map((m) => (
          <Button
            key={m.id}
            size="sm"
            variant={m.id === mode ? 'secondary' : 'ghost'}
            aria-pressed={m.id === mode}
            onClick={() => onPick(m.id)}
          >
            {m.label}
          </Button>
        ))}
      </div>
      <Button size="sm" variant="link" title="Back to the choices" onClick={() => onPick(null)}>
        All choices
      </Button>
    </div>
  );
}

/** The import for the unit while the dump mode is on, holding the batch picked or dropped; closing it goes back to the board. */
function ImportStage({
  unit,
  batch,
  onClose,
}: {
  unit: string;
  batch: (ImportBatch & { n: number }) | null;
  onClose: () => void;
}) {
  const importNotes = useSlot('importNotes');
  useEffect(() => {
    if (!importNotes) return;
    let gone = false;
    void importNotes(unit, batch ?? undefined).finally(() => {
      if (!gone) onClose();
    });
    return () => {
      gone = true;
    };
    // Opened once per visit to the mode and per batch.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [unit, batch?.n]);
  return null;
}

export function StudyUnitPage({ unit, data }: { unit: Unit; data: ZazValue }) {
  const location = useLocation();
  const navigate = useNavigate();
  const [search] = useSearchParams();
  const slots = useSlots();
  const Workspace = slots.SessionWorkspace;
  const Talk = slots.TalkPanel;
  const now = new Date();
  const { week, mode } = studyAddress(unit.code, search, now);
  const code = unit.code;
  const [syncing, setSyncing] = useState(false);
  const [batch, setBatch] = useState<(ImportBatch & { n: number }) | null>(null);

  useEffect(() => saveLastStudied(code), [code]);

  const go = (next: { unit?: string; week?: number; mode?: StudyMode | null }) =>
    navigate(paths.studyUnit(next.unit ?? code, next.week ?? week, 'mode' in next ? next.mode : mode), {
      replace: true,
      state: location.state,
    });

  const connected = data.live.canvasConfigured;
  const canvas = useUnitCanvasWeeks(code, connected, data.live.syncedAt);
  const cards = useUnitCardsDue(code, now);
  const store = sessionStore(slots.sessionExists);
  const exam = nextOfKind(data.assessments, code, 'exam');
  const assignment = nextOfKind(data.assessments, code, 'assignment');
  const events = data.timetable?.events ?? null;

  const klass =
    slots.classOnNow && slots.classItemsOn
      ? slots.classOnNow(now, slots.classItemsOn(now, {}, events))
      : null;
  const onNowStream = klass ? { unit: klass.unit, stream: klass.stream } : null;
  const nextLine = (c: string) => unitStudyFacts({ code: c, now, events, store, onNow: onNowStream }).next;

  const facts = {
    week,
    code,
    canvas: { state: canvas.state, count: canvas.rows[week - 1]?.files ?? 0 },
    store,
    exam,
    assignment,
    cardsDue: cards.due,
    now,
  };
  const available = (m: StudyMode) => {
    if (m === 'talk' || m === 'memorise') return !!Talk;
    if (m === 'dump') return !!slots.importNotes;
    if (m === 'lecture' || m === 'tutorial') return !!Workspace;
    return true;
  };

  const board = (
    <StudyStage
      unit={code}
      week={week}
      nextLine={nextLine(code)}
      statusOf={(m) => modeStatusLine(m, facts)}
      available={available}
      onPick={(m) => go({ mode: m })}
      materials={
        <GetMaterialsIn
          unit={code}
          canvas={canvas}
          connected={connected}
          syncing={syncing || data.live.state === 'syncing'}
          syncedAt={data.live.syncedAt}
          onSync={() => {
            setSyncing(true);
            void data.refresh().finally(() => setSyncing(false));
          }}
          onImport={
            slots.importNotes
              ? (files) => {
                  setBatch((b) => ({ ...files, n: (b?.n ?? 0) + 1 }));
                  go({ mode: 'dump' });
                }
              : null
          }
        />
      }
    />
  );

  const stage = (() => {
    switch (mode) {
      case 'lecture':
      case 'tutorial':
        // The workspace shows the session's own document.
        return null;
      case 'exam':
        return <ExamMode unit={code} exam={exam} now={now} />;
      case 'flashcards':
        return <CardsDueMode unit={code} now={now} tone={(c: string) => data.unitTone[c] ?? null} />;
      case 'assignment':
        return <AssignmentMode unit={code} assessments={data.assessments} now={now} />;
      case 'dump':
        return (
          <>
            <ImportStage
              unit={code}
              batch={batch}
              onClose={() => {
                setBatch(null);
                go({ mode: null });
              }}
            />
            {board}
          </>
        );
      case 'talk':
        return Talk ? <Talk unit={code} week={week} /> : null;
      case 'memorise':
        return Talk ? <Talk unit={code} week={week} initial="memorise" /> : null;
      default:
        return board;
    }
  })();

  const nav = (
    <>
      <AutoStartNotice unit={code} />
      <nav aria-label="Study" className="flex flex-wrap items-center gap-2">
        <UnitPicker
          unit={unit}
          units={data.units}
          tone={data.unitTone}
          nextLine={nextLine}
          onPick={(c) => go({ unit: c })}
        />
        <WeekPicker
          week={week}
          current={teachingWeekNear(now)}
          filesOf={(w) => (canvas.state === 'ready' ? (canvas.rows[w - 1]?.files ?? 0) : null)}
          onPick={(w) => go({ week: w })}
        />
        <PageLink to={paths.unitNotes(code, null, week)} className="ms-auto text-sm">
          View all notes
        </PageLink>
      </nav>
    </>
  );
  const stageHead = mode ? <ModeTabs mode={mode} onPick={(m) => go({ mode: m })} /> : null;

  // The week's session workspace, with the board or the mode's panel in place of its document.
  if (Workspace)
    return (
      <div data-slot="study-page" data-mode={mode ?? 'board'}>
        <Workspace
          unit={code}
          week={week}
          stream={sessionStream(mode)}
          nav={nav}
          stageHead={stageHead}
          stage={stage}
        />
      </div>
    );
  return (
    <div data-slot="study-page" data-mode={mode ?? 'board'} className="flex flex-col gap-4">
      {nav}
      {stageHead}
      {stage}
    </div>
  );
}
