// The card that makes a study set from a unit's own week notes: pick the weeks, have cards
// written (or start an empty set), keep the cards worth keeping and add them to review.
import { useMemo, useState } from 'react';
import { AlertRow, Badge, BusyButton, Button, Input, NoteRow, Section } from '../ui';
import { useAiPolicy } from '../assistant/policy';
import { MarkdownView } from '../notes/viewer/markdown/MarkdownView';
import { useZazOptional } from '../study/data/ZazProvider';
import { teachingWeekOf } from '../study/terms/terms';
import { useAiBlockReason, useAiReady } from './aiGate';
import { useUnitWeekNotes } from './hooks';
import { WeekRangePicker } from './PracticeParts';
import { dayOf } from './schedule';
import { notesInWeekRange, saveStudySet, wordsByWeek } from './sets';
import { isAiSetupError } from './studySetDraft';
import type { StudySet } from './studySet';
import { useStudySetDraft } from './useStudySetDraft';
import { defaultWeekRange, inWeekRange, weekRangeText, type WeekRange } from './weekRange';

const auNumber = new Intl.NumberFormat('en-AU');
const plural = (n: number, one: string, many: string) => `${auNumber.format(n)} ${n === 1 ? one : many}`;
const messageOf = (e: unknown) => (e instanceof Error && e.message ? e.message : String(e));

/** The line beside the buttons: the notes in the weeks, then why cards cannot be written. */
export function makerStatus(input: {
  units: number;
  notes: number;
  words: number;
  unitOff: boolean;
  noAi: boolean;
  key: boolean;
}): string {
  if (input.units === 0) return 'No units yet';
  const line = input.notes
    ? `${plural(input.notes, 'note', 'notes')}, ${auNumber.format(input.words)} words of your own`
    : 'No notes of your own in these weeks yet';
  if (input.noAi) return line;
  if (input.unitOff) return `${line}. AI is turned off for this unit.`;
  if (input.notes && !input.key) return `${line}. Connect Claude in Settings to write cards from them.`;
  return line;
}

export function StudySetMaker({
  units,
  unit: fixed = null,
  primary = false,
  onSaved,
}: {
  units: readonly string[];
  unit?: string | null;
  primary?: boolean;
  onSaved?: (set: StudySet) => void;
}) {
  const [chosen, setChosen] = useState<string | null>(null);
  const unit = fixed ?? (chosen && units.includes(chosen) ? chosen : (units[0] ?? ''));
  const [range, setRange] = useState<WeekRange>(() => defaultWeekRange(new Date()));
  const [title, setTitle] = useState('');
  const [filing, setFiling] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  // Which press the hook's error belongs to: writing the cards, or adding them.
  const [pressed, setPressed] = useState<'write' | 'add'>('write');
  const { notes, loading, error: readError } = useUnitWeekNotes(unit);
  const words = useMemo(() => wordsByWeek(notes), [notes]);
  const policy = useAiPolicy();
  const block = useAiBlockReason(unit);
  const ai = useAiReady();
  const toast = useZazOptional()?.toast;
  const draft = useStudySetDraft(onSaved);
  const inRange = notes.filter((n) => inWeekRange(n.week, range));
  const rangeWords = [...words].filter(([w]) => inWeekRange(w, range)).reduce((sum, [, n]) => sum + n, 0);
  const current = teachingWeekOf(new Date());
  const placeholder = unit ? `${unit} ${weekRangeText(range)}` : 'Study set';
  const setTitleText = title.trim() || placeholder;
  const canWrite = !!unit && !loading && block === null && ai.desktop && ai.key && inRange.length > 0;

  const write = () => {
    setPressed('write');
    void draft.generate({
      unit: unit || null,
      title: setTitleText,
      material: notesInWeekRange(notes, range),
      cards: 12,
      questions: 0,
    });
  };

  const startEmpty = async () => {
    setSaveError(null);
    setFiling(true);
    try {
      const day = dayOf(new Date());
      const saved = await saveStudySet(
        {
          path: null,
          unit: unit || null,
          title: setTitleText,
          summary: '',
          cards: [],
          questions: [],
          ai: false,
          created: day,
          sources: [],
        },
        day,
      );
      toast?.('Study set filed');
      onSaved?.(saved);
    } catch (e) {
      setSaveError(messageOf(e));
    } finally {
      setFiling(false);
    }
  };

  const status = makerStatus({
    units: fixed ? 1 : units.length,
    notes: inRange.length,
    words: rangeWords,
    unitOff: block === 'unit-off',
    noAi: policy.noAi,
    key: ai.key || !ai.ready,
  });
  const kept = draft.keep.filter(Boolean).length;
  const failure = saveError ?? (pressed === 'add' ? draft.error : null);
  const genError = pressed === 'write' ? draft.error : null;

  return (
    <Section
      title="Make a study set"
      meta={draft.draft ? 'Draft, not filed' : `Into ${unit ? `${unit}/` : ''}Revise`}
      data-slot="study-set-maker"
    >
      <div className="flex flex-col gap-4">
        {!fixed ? (
          <label className="flex items-center gap-2">
            <span>Unit</span>
            <select
              aria-label="Unit"
              disabled={units.length === 0}
              value={unit}
              onChange={(e) => {
                setChosen(e.target.value);
                draft.discard();
              }}
              className="rounded-md border border-line bg-surface px-2 py-1"
            >
              {unit ? null : <option value="">Choose</option>}
              {units.map((u) => (
                <option key={u} value={u}>
                  {u}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <WeekRangePicker
          label="From your notes for"
          value={range}
          onChange={setRange}
          words={words}
          current={typeof current === 'number' ? current : null}
        />
        <label className="flex flex-col gap-1">
          <span>Title</span>
          <Input value={title} placeholder={placeholder} onChange={(e) => setTitle(e.target.value)} />
        </label>
        <div className="flex flex-wrap items-center gap-3">
          {policy.noAi ? null : (
            <BusyButton
              variant={primary ? 'default' : 'outline'}
              busy={draft.generating}
              busyLabel="Writing cards"
              disabled={!canWrite}
              onClick={write}
            >
              Write cards from my notes
            </BusyButton>
          )}
          <BusyButton
            variant={primary && policy.noAi ? 'default' : 'outline'}
            busy={filing}
            busyLabel="Filing"
            onClick={() => void startEmpty()}
          >
            {policy.noAi ? 'New set' : 'Start an empty set'}
          </BusyButton>
          <span className="text-sm text-ink-2" data-slot="study-set-status">
            {status}
          </span>
        </div>
        {readError ? <AlertRow title={`Your notes could not be read. ${readError}`} /> : null}
        {failure ? <AlertRow title={`That did not save. ${failure}`} /> : null}
        {genError ? (
          isAiSetupError(genError) ? (
            <NoteRow title={genError} />
          ) : (
            <AlertRow title={genError} />
          )
        ) : null}
        {draft.draft ? (
          <div className="flex flex-col gap-3" data-slot="study-set-draft">
            <div className="flex flex-wrap items-center gap-2">
              <p className="font-semibold">{draft.draft.title}</p>
              <Badge>AI generated</Badge>
            </div>
            {draft.draft.summary.trim() ? <MarkdownView content={draft.draft.summary} /> : null}
            {draft.draft.sources.length ? (
              <p className="text-sm text-ink-2">{`From ${draft.draft.sources.join(', ')}`}</p>
            ) : null}
            <ol className="flex flex-col gap-2">
              {draft.draft.cards.map((c, i) => {
                const keeping = draft.keep[i] ?? true;
                return (
                  <li key={i} className="flex items-start gap-2" data-slot="draft-card">
                    <Button
                      variant={keeping ? 'outline' : 'ghost'}
                      size="sm"
                      aria-pressed={keeping}
                      aria-label={`${keeping ? 'Keeping' : 'Dropping'} card ${i + 1}`}
                      onClick={() => draft.toggle(i)}
                    >
                      {keeping ? 'Keeping' : 'Dropping'}
                    </Button>
                    <div className="flex flex-col">
                      <span className="font-semibold">{c.front}</span>
                      <span className="whitespace-pre-wrap text-sm text-ink-2">{c.back}</span>
                    </div>
                  </li>
                );
              })}
            </ol>
            <div className="flex flex-wrap items-center gap-2">
              <BusyButton
                busy={draft.saving}
                busyLabel="Adding"
                disabled={kept === 0}
                onClick={() => {
                  setPressed('add');
                  void draft.save();
                }}
              >
                {`Add ${kept} ${kept === 1 ? 'card' : 'cards'} to Revise`}
              </BusyButton>
              <Button variant="ghost" onClick={draft.discard}>
                Discard
              </Button>
            </div>
            <p className="text-sm text-ink-3">
              Nothing is written until you press Add. The cards you keep join your deck.
            </p>
          </div>
        ) : null}
      </div>
    </Section>
  );
}
