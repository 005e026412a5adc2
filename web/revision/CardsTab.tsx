// The Cards tab: today's cards, the assistant's cards that wait for approval, the study sets and
// the maker of new ones.
import { useState, type ReactNode } from 'react';
import { AlertRow, Badge, BusyButton, Button, EmptyState, Section, Skeleton, Tag } from '../ui';
import { DataGrid } from '../ui/dataGrid';
import { shortDateYear } from '../study/terms/dates';
import { activeProvider, providerNames } from '../assistant/providers';
import { words } from '../platform/words';
import { invalidateCardSources } from './cardCache';
import { acceptCards, readCardStore, writeCardStore, type CardStore } from './cardStore';
import { setDueCounts, type PendingEntry } from './deck';
import type { ReviseDeck } from './reviseDeck';
import { CardsDueHero, type UnitTone } from './ReviewSession';
import { dayOf } from './schedule';
import { deleteStudySet, saveStudySet } from './sets';
import { isEmptySet, sortSets, withoutCards, type StudySet } from './studySet';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
export const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

/** "3 from Week 03 osmosis" for one set, "5 from 2 sets" for more. */
export function pendingMeta(pending: readonly PendingEntry[]): string {
  const sets = new Set(pending.map((p) => p.set.path ?? p.set.title));
  return sets.size === 1
    ? `${pending.length} from ${pending[0].set.title}`
    : `${pending.length} from ${sets.size} sets`;
}

/** Takes pending cards into review, due on the day. */
export function approveCards(entries: readonly PendingEntry[], day: string): string {
  writeCardStore(
    acceptCards(
      readCardStore(),
      entries.map((e) => e.key),
      day,
    ),
  );
  return entries.length === 1 ? 'Card added to your deck' : `${entries.length} cards added to your deck`;
}

/** Removes dropped cards from their sets; a set left empty loses its note. */
export async function dropCards(entries: readonly PendingEntry[], sets: readonly StudySet[], day: string) {
  const byPath = new Map<string, string[]>();
  for (const e of entries) {
    if (!e.set.path) continue;
    byPath.set(e.set.path, [...(byPath.get(e.set.path) ?? []), e.card.front]);
  }
  for (const [path, fronts] of byPath) {
    const stored = sets.find((s) => s.path === path);
    if (!stored) continue;
    const left = withoutCards(stored, fronts);
    if (isEmptySet(left)) await deleteStudySet(path);
    else await saveStudySet(left, day);
  }
  invalidateCardSources();
}

export function CardsToApprove({
  pending,
  busy,
  onApprove,
  onDrop,
  tone,
}: {
  pending: readonly PendingEntry[];
  busy: boolean;
  onApprove: (entries: readonly PendingEntry[]) => void;
  onDrop: (entries: readonly PendingEntry[]) => void;
  tone: UnitTone;
}) {
  const provider = activeProvider();
  const name = provider ? providerNames[provider] : 'Vessa';
  return (
    <Section
      aria-label="Cards to approve"
      title="Cards to approve"
      meta={pendingMeta(pending)}
      footer={
        <>
          <span>{`Written by ${name} from your notes. They join your deck when you approve them.`}</span>
          <BusyButton className="ms-auto" busy={busy} busyLabel="Saving" onClick={() => onApprove(pending)}>
            {`Approve all ${pending.length}`}
          </BusyButton>
        </>
      }
    >
      <ul className="flex flex-col divide-y divide-line">
        {pending.map((p) => (
          <li key={p.key} className="flex flex-col gap-1 py-3" data-slot="pending-card">
            <div className="flex items-center gap-2 text-sm text-ink-2">
              {p.set.unit ? <Tag tone={tone(p.set.unit)}>{p.set.unit}</Tag> : null}
              <span className="truncate">{p.set.title}</span>
              <Badge>AI generated</Badge>
            </div>
            <p className="font-semibold text-ink">{p.card.front}</p>
            <p className="whitespace-pre-wrap text-sm text-ink-2">{p.card.back}</p>
            <div className="flex gap-2">
              <Button variant="outline" size="sm" disabled={busy} onClick={() => onDrop([p])}>
                Drop
              </Button>
              <Button size="sm" disabled={busy} onClick={() => onApprove([p])}>
                Approve
              </Button>
            </div>
          </li>
        ))}
      </ul>
    </Section>
  );
}

export function StudySetsTable({
  sets,
  loading,
  error,
  schedules,
  today,
  selected,
  onOpen,
  onRetry,
  tone,
}: {
  sets: readonly StudySet[];
  loading: boolean;
  error: string | null;
  schedules: CardStore;
  today: Date;
  selected: string | null;
  onOpen: (path: string) => void;
  onRetry: () => void;
  tone: UnitTone;
}) {
  if (error)
    return (
      <AlertRow
        title="Your study sets could not be read"
        action={
          <Button variant="outline" size="sm" onClick={onRetry}>
            Retry
          </Button>
        }
      >
        {error}
      </AlertRow>
    );
  const day = dayOf(today);
  const filed = sortSets(sets.filter((s): s is StudySet & { path: string } => !!s.path));
  const made = (created: string) => {
    const [y, m, d] = created.split('-').map(Number);
    return y && m && d ? shortDateYear(new Date(y, m - 1, d), today) : '';
  };
  return (
    <Section
      aria-label="Study sets"
      title="Study sets"
      meta={filed.length ? plural(filed.length, 'set', 'sets') : undefined}
      footer={
        filed.length
          ? `Each set is a markdown file in its unit's Revise folder. Schedules are kept on ${words.thisComputer}.`
          : undefined
      }
      flush
    >
      {loading ? (
        <div className="flex flex-col gap-2 p-4">
          <Skeleton className="h-6" />
          <Skeleton className="h-6" />
        </div>
      ) : filed.length === 0 ? (
        <EmptyState
          title="No study sets yet"
          body="Make one from your notes below, or press Make in a class."
        />
      ) : (
        <DataGrid
          label="Study sets"
          rows={filed}
          rowKey={(s) => s.path}
          selectedKey={selected}
          onOpen={(s) => onOpen(s.path)}
          columns={[
            {
              key: 'unit',
              header: 'Unit',
              width: 110,
              cell: (s): ReactNode => (s.unit ? <Tag tone={tone(s.unit)}>{s.unit}</Tag> : 'None'),
            },
            {
              key: 'set',
              header: 'Set',
              cell: (s) => (
                <span className="flex min-w-0 items-center gap-2">
                  <span className="truncate">{s.title}</span>
                  {s.ai ? <Badge className="hidden md:inline-flex">AI generated</Badge> : null}
                </span>
              ),
            },
            { key: 'cards', header: 'Cards', width: 70, numeric: true, cell: (s) => s.cards.length },
            {
              key: 'due',
              header: 'Due',
              width: 60,
              numeric: true,
              cell: (s) => setDueCounts(s, schedules, day).due,
            },
            { key: 'made', header: 'Made', width: 110, cell: (s) => made(s.created) },
          ]}
        />
      )}
    </Section>
  );
}

export function CardsTab({
  deck,
  today,
  onStart,
  toast,
  tone,
  selected,
  onOpen,
  maker,
}: {
  deck: ReviseDeck;
  today: Date;
  onStart: () => void;
  toast: (text: string) => void;
  tone: UnitTone;
  selected: string | null;
  onOpen: (path: string) => void;
  /** The study-set maker, drawn under the table. */
  maker?: ReactNode;
}) {
  const [busy, setBusy] = useState(false);
  const day = dayOf(today);
  const loading = deck.setsState.loading;
  const drop = async (entries: readonly PendingEntry[]) => {
    setBusy(true);
    try {
      await dropCards(entries, deck.allSets, day);
      deck.setsState.reload();
      toast(entries.length === 1 ? 'Card dropped' : `${entries.length} cards dropped`);
    } catch (e) {
      toast(`That did not save: ${messageOf(e)}`);
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="flex flex-col gap-4" data-slot="cards-tab">
      <CardsDueHero
        queue={deck.queue}
        total={deck.cards.length}
        nextDue={deck.nextDue}
        today={today}
        loading={loading}
        primary={deck.queue.length > 0}
        onStart={onStart}
        tone={tone}
      />
      {deck.pending.length > 0 ? (
        <CardsToApprove
          pending={deck.pending}
          busy={busy}
          onApprove={(entries) => toast(approveCards(entries, day))}
          onDrop={(entries) => void drop(entries)}
          tone={tone}
        />
      ) : null}
      <StudySetsTable
        sets={deck.sets}
        loading={loading}
        error={deck.setsState.error}
        schedules={deck.schedules}
        today={today}
        selected={selected}
        onOpen={onOpen}
        onRetry={deck.setsState.reload}
        tone={tone}
      />
      {maker}
    </div>
  );
}
