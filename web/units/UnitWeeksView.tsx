// A unit's weeks: each teaching week with its platform modules, files, notes and cards, the
// earlier weeks folded away, and beside it what the unit needs this week.
import { useMemo, useState } from 'react';
import { Link } from 'react-router';
import { Badge, Button, EmptyState, Section, Skeleton, buttonVariants, cn } from '../ui';
import { paths, studyLocation } from '../shell/paths';
import { PageLink } from '../shell/PageLink';
import { teachingWeekNear, teachingWeekOf, weeksPerTerm } from '../study/terms/terms';
import type { Unit } from '../study/data/studyMerge';
import type { ZazValue } from '../study/data/ZazProvider';
import type { CourseModule } from '../study/materials/materials';
import { UnitHeader } from './UnitRoute';
import {
  readUnitMaterials,
  readUnitNotes,
  readWeeksWithCards,
  useLoad,
  type Load,
  type UnitMaterials,
  type UnitNotes,
} from './unitLoads';
import { earlierWeeks, weeksWithNotes, type UnitNote } from './unitRules';
import { plural } from '../lib/text';
import { useSlot } from '../shell/registry';
import { useLooseNotes } from '../assistant/quicknotes/useLooseNotes';
import { LooseNotesSection } from './LooseNotes';
import { weekSuggestions } from './weekSuggestions';
import { weekSlots, weeksWithModules } from '../study/materials/weekSlots';
import { useUnitCardsDue } from '../revision/sources';

export type MaterialsState =
  | { state: 'off' }
  | { state: 'loading' }
  | { state: 'ready'; value: UnitMaterials }
  | { state: 'error'; message: string };

export function materialsState(configured: boolean, load: Load<UnitMaterials>): MaterialsState {
  if (!configured) return { state: 'off' };
  if (load.phase === 'ready') return { state: 'ready', value: load.value };
  if (load.phase === 'error') return { state: 'error', message: load.message };
  return { state: 'loading' };
}

export function weeksMeta(materials: MaterialsState): string | null {
  switch (materials.state) {
    case 'off':
      return 'Canvas is not connected';
    case 'error':
      return 'Canvas modules could not be read';
    case 'loading':
      return null;
    case 'ready': {
      const weeks = new Set(materials.value.tree.modules.map((m) => m.week).filter((w) => w !== null));
      return weeks.size > 0 ? `${plural(weeks.size, 'week')} on Canvas` : 'Canvas has no weekly modules';
    }
  }
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

function modulesOfWeek(materials: MaterialsState, week: number): CourseModule[] {
  return materials.state === 'ready' ? materials.value.tree.modules.filter((m) => m.week === week) : [];
}

function Dot({ on, label }: { on: boolean; label: string }) {
  return (
    <span
      role="img"
      aria-label={label}
      title={label}
      className={cn('size-2 rounded-full', on ? 'bg-good' : 'border border-line-strong')}
    />
  );
}

function WeekRow({
  code,
  week,
  current,
  modules,
  platformHasWeeks,
  hasNotes,
  hasCards,
}: {
  code: string;
  week: number;
  current: boolean;
  modules: CourseModule[];
  platformHasWeeks: boolean;
  hasNotes: boolean;
  hasCards: boolean;
}) {
  const files = new Set(modules.flatMap((m) => m.items.flatMap((i) => i.fileIds))).size;
  return (
    <li
      data-week={week}
      className="flex flex-wrap items-center gap-x-3 gap-y-1 border-t border-line py-2 first:border-t-0"
    >
      <span className="num w-12 text-sm text-ink-3">Wk {twoDigits(week)}</span>
      <span className="min-w-0 flex-1">
        <span className="text-ink">
          {modules.length ? modules.map((m) => m.name).join(', ') : `Week ${week}`}
        </span>
        {current ? (
          <Badge variant="action" className="ms-2">
            This week
          </Badge>
        ) : null}
        {platformHasWeeks && modules.length === 0 ? (
          <span className="ms-2 text-sm text-ink-3">Nothing on Canvas yet</span>
        ) : null}
      </span>
      <span className="flex items-center gap-1.5">
        <Dot on={hasNotes} label={hasNotes ? 'Has notes' : 'No notes'} />
        <Dot on={hasCards} label={hasCards ? 'Has cards' : 'No cards'} />
      </span>
      {modules.length ? <span className="num text-sm text-ink-3">{plural(files, 'file')}</span> : null}
      <Link to={paths.unitNotes(code, null, week)} className="text-sm">
        Notes
      </Link>
      <PageLink
        to={paths.unitWeeks(code, week, 'lecture')}
        className={buttonVariants({ variant: 'outline', size: 'sm' })}
      >
        Lecture
      </PageLink>
      <PageLink
        to={paths.unitWeeks(code, week, 'tutorial')}
        className={buttonVariants({ variant: 'outline', size: 'sm' })}
      >
        Tutorial
      </PageLink>
    </li>
  );
}

function NotesWithoutWeek({ notes, code }: { notes: readonly UnitNote[]; code: string }) {
  const loose = notes.filter((n) => n.week === null);
  if (loose.length === 0) return <p className="py-2 text-sm text-ink-3">None.</p>;
  return (
    <ul className="py-2">
      {loose.map((n) => (
        <li key={n.path}>
          <Link to={paths.unitNotes(code, n.path)}>{n.title}</Link>
        </li>
      ))}
    </ul>
  );
}

export function WeeksCard({
  unit,
  today,
  materials,
  notes,
  cardWeeks,
  onRetry,
}: {
  unit: Unit;
  today: Date;
  materials: MaterialsState;
  notes: readonly UnitNote[];
  cardWeeks: ReadonlySet<number>;
  onRetry?: () => void;
}) {
  const [showEarlier, setShowEarlier] = useState(false);
  const [showLoose, setShowLoose] = useState(false);
  const anchor = teachingWeekNear(today);
  const running = teachingWeekOf(today);
  const folded = earlierWeeks(anchor);
  const total = weeksPerTerm();
  const withNotes = weeksWithNotes(notes);
  const platformHasWeeks =
    materials.state === 'ready' && materials.value.tree.modules.some((m) => m.week !== null);
  const weeks = Array.from({ length: total }, (_, i) => i + 1).filter(
    (w) => showEarlier || !folded.includes(w),
  );
  const fresh = materials.state === 'ready' ? materials.value.newFiles.length : 0;
  const importNotes = useSlot('importNotes');

  return (
    <Section
      span={8}
      title="Weeks"
      meta={weeksMeta(materials)}
      footer={
        <>
          {fresh > 0 ? (
            <span>
              {fresh === 1
                ? '1 file is new since your last sync'
                : `${fresh} files are new since your last sync`}
            </span>
          ) : null}
          <span className="ms-auto flex gap-2">
            {importNotes ? (
              <Button variant="ghost" size="sm" onClick={() => void importNotes(unit.code)}>
                Import notes
              </Button>
            ) : null}
            <Button variant="ghost" size="sm" onClick={() => setShowLoose((v) => !v)}>
              {showLoose ? 'Hide notes without a week' : 'Notes without a week'}
            </Button>
          </span>
        </>
      }
    >
      {materials.state === 'loading' ? <Skeleton className="mb-2 h-6" /> : null}
      {materials.state === 'error' ? (
        <EmptyState
          size="sm"
          className="px-0 py-3"
          title="Canvas modules could not be read"
          body={materials.message}
          action={
            onRetry ? (
              <Button variant="outline" onClick={onRetry}>
                Retry
              </Button>
            ) : null
          }
        />
      ) : null}
      {folded.length ? (
        <Button variant="text" size="sm" onClick={() => setShowEarlier((v) => !v)}>
          {showEarlier ? (
            'Hide earlier weeks'
          ) : (
            <>
              <span>{`Earlier weeks, 1 to ${folded.length}`}</span>
              <span className="text-ink-3">
                {`${folded.filter((w) => withNotes.has(w)).length} of ${folded.length} with notes`}
              </span>
            </>
          )}
        </Button>
      ) : null}
      <ul aria-label="Teaching weeks">
        {weeks.map((w) => (
          <WeekRow
            key={w}
            code={unit.code}
            week={w}
            current={running === w}
            modules={modulesOfWeek(materials, w)}
            platformHasWeeks={platformHasWeeks}
            hasNotes={withNotes.has(w)}
            hasCards={cardWeeks.has(w)}
          />
        ))}
      </ul>
      {showLoose ? <NotesWithoutWeek notes={notes} code={unit.code} /> : null}
    </Section>
  );
}

function ThisWeekCard({
  unit,
  data,
  notes,
  materials,
}: {
  unit: Unit;
  data: ZazValue;
  notes: readonly UnitNote[];
  materials: MaterialsState;
}) {
  const sessionExists = useSlot('sessionExists');
  const listWorkspaces = useSlot('listWorkspaces');
  const workspacesLoad = useLoad(
    async () => (listWorkspaces ? await listWorkspaces(unit.code) : []),
    unit.code,
  );
  const cards = useUnitCardsDue(unit.code, data.today);
  const week = teachingWeekNear(data.today);
  const workspaces = workspacesLoad.load.phase === 'ready' ? workspacesLoad.load.value : [];
  const suggestions = weekSuggestions({
    unit: unit.code,
    week,
    store: { has: (u, stream, w) => sessionExists?.(u, stream, w) ?? false },
    cardsDue: cards.due,
    assessments: data.assessments,
    now: data.today,
    workspaceFor: (a) => workspaces.find((w) => w.assessmentId === a.id)?.path ?? null,
    diskLectures: weeksWithNotes(notes, 'lecture'),
    weeks: materials.state === 'ready' ? weeksWithModules(weekSlots(materials.value.tree)) : [],
  });
  const open = week ?? 1;
  return (
    <Section span={4} title="This week" meta={suggestions.length ? `${suggestions.length} to do` : null}>
      {suggestions.length === 0 ? (
        <EmptyState
          size="sm"
          className="px-0 py-2"
          title="Nothing needs you here today"
          body="Every week so far has notes, and nothing in this unit is due soon."
          action={
            <PageLink
              to={paths.unitWeeks(unit.code, open, 'lecture')}
              className={buttonVariants({ variant: 'outline' })}
            >
              {`Open week ${open} lecture`}
            </PageLink>
          }
        />
      ) : (
        <ul className="flex flex-col gap-2">
          {suggestions.map((g) => (
            <li key={`${g.kind}:${g.title}`} data-kind={g.kind} className="flex items-center gap-2">
              <span className="flex min-w-0 flex-1 flex-col">
                <span className="truncate">{g.title}</span>
                <span className="text-sm text-ink-3">{g.sub}</span>
              </span>
              <PageLink
                to={studyLocation(g.target)}
                className={buttonVariants({ variant: 'outline', size: 'sm' })}
              >
                {g.action}
              </PageLink>
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}

function LooseNotesCard({ unit, data }: { unit: Unit; data: ZazValue }) {
  const api = useLooseNotes(data.toast);
  return (
    <Section span={12} aria-label="Notes without a week">
      <LooseNotesSection unit={unit.code} units={data.units.map((u) => u.code)} api={api} />
    </Section>
  );
}

function notesOf(load: Load<UnitNotes>): readonly UnitNote[] {
  return load.phase === 'ready' && load.value.folder ? load.value.notes : [];
}

export function UnitWeeksView({ unit, data }: { unit: Unit; data: ZazValue }) {
  const configured = data.live.canvasConfigured;
  const materialsLoad = useLoad((force) => readUnitMaterials(unit.code, force), unit.code, configured);
  const notesLoad = useLoad((force) => readUnitNotes(unit.code, force), unit.code);
  const weeksWithCards = useSlot('weeksWithCards');
  const cardsLoad = useLoad(() => readWeeksWithCards(weeksWithCards, unit.code), unit.code);
  const materials = materialsState(configured, materialsLoad.load);
  const notes = useMemo(() => notesOf(notesLoad.load), [notesLoad.load]);
  const cardWeeks = cardsLoad.load.phase === 'ready' ? cardsLoad.load.value : new Set<number>();
  return (
    <div className="flex flex-col gap-4">
      <UnitHeader unit={unit} current="weeks" />
      <div className={cn('grid gap-4 lg:grid-cols-12')}>
        <WeeksCard
          unit={unit}
          today={data.today}
          materials={materials}
          notes={notes}
          cardWeeks={cardWeeks}
          onRetry={materialsLoad.retry}
        />
        <ThisWeekCard unit={unit} data={data} notes={notes} materials={materials} />
        <LooseNotesCard unit={unit} data={data} />
      </div>
    </div>
  );
}

/** Weeks with notes per unit: lecture weeks and tutorial weeks, counted apart. */
export function weeksWithNotesText(notes: readonly UnitNote[]): string {
  const lectures = weeksWithNotes(notes, 'lecture').size;
  const tutorials = weeksWithNotes(notes, 'tutorial').size;
  return `${lectures} lecture and ${tutorials} tutorial weeks with notes`;
}

async function readAllUnitNotes(codes: readonly string[]): Promise<Map<string, readonly UnitNote[]>> {
  const out = new Map<string, readonly UnitNote[]>();
  for (const code of codes) {
    const read = await readUnitNotes(code);
    out.set(code, read.folder ? read.notes : []);
  }
  return out;
}

/** The weeks page before a unit is chosen: each unit with how much of it has notes. */
export function UnitWeeksPicker({ units }: { units: readonly Unit[] }) {
  const codes = units.map((u) => u.code);
  const { load } = useLoad(() => readAllUnitNotes(codes), codes.join(','));
  if (units.length === 0)
    return (
      <EmptyState
        title="No units yet"
        body="Connect Canvas in Settings to see your units, then pick one to take notes in."
        action={
          <Link to={paths.settings('connections')} className={buttonVariants({ variant: 'outline' })}>
            Open settings
          </Link>
        }
      />
    );
  return (
    <Section title="Pick a unit">
      <ul className="flex flex-col">
        {units.map((u) => (
          <li key={u.code} className="flex items-center gap-3 border-t border-line py-2 first:border-t-0">
            <span className="min-w-0 flex-1">
              <span className="text-ink">{u.code}</span>
              {u.name && u.name !== u.code ? <span className="ms-2 text-ink-2">{u.name}</span> : null}
            </span>
            <span className="text-sm text-ink-3">
              {load.phase === 'ready' ? weeksWithNotesText(load.value.get(u.code) ?? []) : null}
            </span>
            <Link to={paths.unitWeeks(u.code)} className={buttonVariants({ variant: 'outline', size: 'sm' })}>
              Open
            </Link>
          </li>
        ))}
      </ul>
    </Section>
  );
}
