// One study set in the drawer: its summary, cards and questions, edited as a working copy that is
// saved or dropped whole, and the set's deletion with the schedules no other card shares.
import { useState } from 'react';
import { Badge, BusyButton, Button, Drawer, Input, Tag, Textarea } from '../ui';

import { MarkdownView } from '../notes/viewer/markdown/MarkdownView';
import { invalidateCardSources } from './cardCache';
import { acceptCards, readCardStore, writeCardStore, type CardStore } from './cardStore';
import { messageOf } from './CardsTab';
import { activeEntries, keysToForget } from './deck';
import { cardKey, collapse, legacySetKey } from './keys';
import { QuestionRow } from './PracticeParts';
import type { ReviseDeck } from './reviseDeck';
import type { UnitTone } from './ReviewSession';
import { cardDueText, dayOf } from './schedule';
import { deleteStudySet, saveStudySet } from './sets';
import type { StudySet } from './studySet';

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
const frontKey = (front: string) => collapse(front).toLowerCase();

/** What a card's status line says in the drawer. */
export function cardStatus(
  set: StudySet,
  saved: StudySet,
  front: string,
  schedules: CardStore,
  day: string,
): string {
  const key = cardKey(set.unit, front);
  const older = saved.path ? legacySetKey(saved.path, front) : null;
  const sched = schedules[key] ?? (older ? schedules[older] : undefined);
  const inStored = saved.cards.some((c) => frontKey(c.front) === frontKey(front));
  if (saved.ai && inStored && !sched) return 'Waiting for your approval';
  if (sched) return cardDueText(sched, day);
  return set.path ? 'New, due today' : 'Not filed yet';
}

export function StudySetQuestions({ set }: { set: StudySet }) {
  const [marks, setMarks] = useState<Record<number, 'got' | 'missed'>>({});
  const [open, setOpen] = useState<Record<number, boolean>>({});
  const count = set.questions.length;
  const marked = Object.keys(marks).length;
  const missed = Object.values(marks).filter((m) => m === 'missed').length;
  return (
    <section className="flex flex-col gap-2">
      <h3 className="font-semibold">
        Practice questions{' '}
        <span className="text-sm font-normal text-ink-3">
          {marked === 0 ? `${count} to try` : `${marked} of ${count} marked, ${missed} missed`}
        </span>
      </h3>
      <ol className="flex flex-col gap-3">
        {set.questions.map((q, i) => (
          <QuestionRow
            key={i}
            n={i + 1}
            prompt={q.prompt}
            answer={q.answer}
            tags={null}
            mark={marks[i]}
            open={!!open[i]}
            onShow={() => setOpen((o) => ({ ...o, [i]: true }))}
            onMark={(m) => setMarks((s) => ({ ...s, [i]: m }))}
            whenNoAnswer="This question has no answer written down."
          />
        ))}
      </ol>
    </section>
  );
}

export function StudySetEditor({
  set,
  saved,
  schedules,
  today,
  onChange,
}: {
  set: StudySet;
  saved: StudySet;
  schedules: CardStore;
  today: Date;
  onChange: (next: StudySet) => void;
}) {
  const [editing, setEditing] = useState<number | null>(null);
  const [adding, setAdding] = useState(false);
  const [front, setFront] = useState('');
  const [back, setBack] = useState('');
  const day = dayOf(today);
  const setCard = (i: number, patch: Partial<StudySet['cards'][number]>) =>
    onChange({ ...set, cards: set.cards.map((c, j) => (j === i ? { ...c, ...patch } : c)) });
  const canAdd = collapse(front) !== '' && back.trim() !== '';
  return (
    <div className="flex flex-col gap-4" data-slot="study-set-editor">
      {set.ai || set.sources.length ? (
        <div className="flex flex-wrap items-center gap-2 text-sm text-ink-2">
          {set.ai ? <Badge>AI generated</Badge> : null}
          {set.sources.length ? <span>{`From ${set.sources.join(', ')}`}</span> : null}
        </div>
      ) : null}
      {set.summary.trim() ? (
        <section className="flex flex-col gap-1">
          <h3 className="font-semibold">Summary</h3>
          <MarkdownView content={set.summary} />
        </section>
      ) : null}
      <section className="flex flex-col gap-2">
        <h3 className="font-semibold">Cards</h3>
        {set.cards.length === 0 && !adding ? (
          <p className="text-sm text-ink-2">No cards in this set yet.</p>
        ) : null}
        <ol className="flex flex-col gap-3">
          {set.cards.map((c, i) => (
            <li
              key={i}
              className="flex flex-col gap-1 rounded-lg border border-line p-3"
              data-slot="set-card"
            >
              {editing === i ? (
                <>
                  <Input
                    aria-label={`Card ${i + 1} question`}
                    value={c.front}
                    onChange={(e) => setCard(i, { front: e.target.value })}
                  />
                  <Textarea
                    aria-label={`Card ${i + 1} answer`}
                    rows={3}
                    value={c.back}
                    onChange={(e) => setCard(i, { back: e.target.value })}
                  />
                  <div className="flex items-center gap-2">
                    <Button size="sm" onClick={() => setEditing(null)}>
                      Done
                    </Button>
                    <span className="text-xs text-ink-3">A new question starts this card again.</span>
                  </div>
                </>
              ) : (
                <>
                  <p className="font-semibold">{c.front}</p>
                  <p className="whitespace-pre-wrap text-sm text-ink-2">{c.back}</p>
                  <p className="text-xs text-ink-3">{cardStatus(set, saved, c.front, schedules, day)}</p>
                  <div className="flex gap-2">
                    <Button variant="ghost" size="sm" onClick={() => setEditing(i)}>
                      {`Edit card ${i + 1}`}
                    </Button>
                    <Button
                      variant="ghost"
                      size="sm"
                      onClick={() => {
                        setEditing(null);
                        onChange({ ...set, cards: set.cards.filter((_, j) => j !== i) });
                      }}
                    >
                      {`Delete card ${i + 1}`}
                    </Button>
                  </div>
                </>
              )}
            </li>
          ))}
        </ol>
        {adding ? (
          <div className="flex flex-col gap-2">
            <Input
              autoFocus
              aria-label="New card question"
              placeholder="The question, on one line"
              value={front}
              onChange={(e) => setFront(e.target.value)}
            />
            <Textarea
              aria-label="New card answer"
              placeholder="The answer"
              rows={3}
              value={back}
              onChange={(e) => setBack(e.target.value)}
            />
            <div className="flex gap-2">
              <Button
                size="sm"
                disabled={!canAdd}
                onClick={() => {
                  onChange({ ...set, cards: [...set.cards, { front: collapse(front), back: back.trim() }] });
                  setFront('');
                  setBack('');
                  setAdding(false);
                }}
              >
                Add card
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setAdding(false)}>
                Cancel
              </Button>
            </div>
          </div>
        ) : (
          <div>
            <Button variant="outline" size="sm" onClick={() => setAdding(true)}>
              Add a card
            </Button>
          </div>
        )}
      </section>
      {set.questions.length ? <StudySetQuestions set={set} /> : null}
    </div>
  );
}

export function StudySetActions({
  set,
  dirty,
  saving,
  onSave,
  onDelete,
}: {
  set: StudySet;
  dirty: boolean;
  saving: boolean;
  onSave: () => void;
  onDelete: () => void;
}) {
  const [asking, setAsking] = useState(false);
  if (asking)
    return (
      <div role="alertdialog" aria-label="Delete set" className="flex w-full flex-wrap items-center gap-2">
        <span className="text-sm">
          {`Delete ${set.cards.length ? `${plural(set.cards.length, 'card', 'cards')} and ` : ''}the file?`}
        </span>
        <Button variant="ghost" size="sm" className="ms-auto" onClick={() => setAsking(false)}>
          Cancel
        </Button>
        <Button
          variant="destructive"
          size="sm"
          onClick={() => {
            setAsking(false);
            onDelete();
          }}
        >
          Delete
        </Button>
      </div>
    );
  return (
    <>
      <BusyButton busy={saving} busyLabel="Saving" disabled={!dirty} onClick={onSave}>
        Save
      </BusyButton>
      <Button variant="outline" onClick={() => setAsking(true)}>
        Delete set
      </Button>
    </>
  );
}

/** Saves the working copy; cards with a new front are taken into review at once. */
export async function saveWorkingCopy(copy: StudySet, stored: StudySet, day: string): Promise<StudySet> {
  const saved = await saveStudySet(copy, day);
  const before = new Set(stored.cards.map((c) => frontKey(c.front)));
  const fresh = saved.cards.filter((c) => !before.has(frontKey(c.front)));
  writeCardStore(
    acceptCards(
      readCardStore(),
      fresh.map((c) => cardKey(saved.unit, c.front)),
      day,
    ),
  );
  invalidateCardSources();
  return saved;
}

/** Deletes the set's note and the schedules that no other card keeps. */
export async function deleteSetAndSchedules(set: StudySet, deck: ReviseDeck, day: string): Promise<void> {
  if (!set.path) return;
  await deleteStudySet(set.path);
  invalidateCardSources();
  const others = activeEntries(
    deck.allSets.filter((s) => s.path !== set.path),
    {},
    day,
    deck.legacyAll,
  );
  const forget = new Set(keysToForget(set, others, day));
  const store = readCardStore();
  writeCardStore(Object.fromEntries(Object.entries(store).filter(([k]) => !forget.has(k))));
}

export function StudySetDrawer({
  stored,
  deck,
  today,
  onClose,
  toast,
  tone,
}: {
  stored: StudySet;
  deck: ReviseDeck;
  today: Date;
  onClose: () => void;
  toast: (text: string) => void;
  tone: UnitTone;
}) {
  const [copy, setCopy] = useState<StudySet | null>(null);
  const [saving, setSaving] = useState(false);
  const day = dayOf(today);
  const shown = copy ?? stored;
  const save = async () => {
    if (!copy) return;
    setSaving(true);
    try {
      await saveWorkingCopy(copy, stored, day);
      setCopy(null);
      deck.setsState.reload();
      toast('Study set saved');
    } catch (e) {
      toast(`That did not save: ${messageOf(e)}`);
    } finally {
      setSaving(false);
    }
  };
  const remove = async () => {
    try {
      await deleteSetAndSchedules(stored, deck, day);
      setCopy(null);
      onClose();
      deck.setsState.reload();
      deck.refreshLegacy();
      toast('Study set deleted');
    } catch (e) {
      toast(`That did not delete: ${messageOf(e)}`);
    }
  };
  return (
    <Drawer
      open
      onClose={onClose}
      label="Study set"
      meta={
        <span className="flex items-center gap-1">
          {shown.unit ? <Tag tone={tone(shown.unit)}>{shown.unit}</Tag> : null}
          {shown.unit ? ' · ' : ''}
          {plural(shown.cards.length, 'card', 'cards')}
        </span>
      }
      title={shown.title}
      actions={
        <StudySetActions
          set={shown}
          dirty={copy !== null}
          saving={saving}
          onSave={() => void save()}
          onDelete={() => void remove()}
        />
      }
    >
      <StudySetEditor
        set={shown}
        saved={stored}
        schedules={deck.schedules}
        today={today}
        onChange={setCopy}
      />
    </Drawer>
  );
}
