// The panel that makes a study set from a unit's own week notes with the assistant: pick the
// weeks, read the draft, keep the cards worth keeping and save them into review.
import { useMemo, useState } from 'react';
import { AlertRow, BusyButton, Button, Section } from '../ui';
import { teachingWeekOf } from '../study/terms/terms';
import { aiBlockedTexts, useAiBlockReason } from './aiGate';
import { useUnitWeekNotes } from './hooks';
import { WeekRangePicker } from './PracticeParts';
import { wordsByWeek } from './sets';
import type { StudySet } from './studySet';
import { useStudySetDraft } from './useStudySetDraft';
import { defaultWeekRange, inWeekRange, weekRangeText, type WeekRange } from './weekRange';
import { weekLabel } from './weekNotes';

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
  const { notes, loading, error: readError } = useUnitWeekNotes(unit);
  const words = useMemo(() => wordsByWeek(notes), [notes]);
  const block = useAiBlockReason(unit);
  const draft = useStudySetDraft(onSaved);
  const inRange = notes.filter((n) => inWeekRange(n.week, range));
  const current = teachingWeekOf(new Date());

  const make = () =>
    void draft.generate({
      unit: unit || null,
      title: `${weekRangeText(range)} study set`,
      material: inRange.map((n) => ({ name: `${weekLabel(n.week)} ${n.name}`, text: n.text })),
    });

  return (
    <Section title="Make a study set" meta="Flashcards from your own notes" data-slot="study-set-maker">
      <div className="flex flex-col gap-4">
        {!fixed ? (
          <label className="flex items-center gap-2">
            <span>Unit</span>
            <select
              aria-label="Unit for the study set"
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
          value={range}
          onChange={setRange}
          words={words}
          current={typeof current === 'number' ? current : null}
        />
        <div className="flex flex-wrap items-center gap-3">
          <BusyButton
            variant={primary ? 'default' : 'outline'}
            busy={draft.generating}
            busyLabel="Making"
            disabled={!unit || loading || block !== null || inRange.length === 0}
            onClick={make}
          >
            Make cards
          </BusyButton>
          <span className="text-sm text-ink-2">
            {block
              ? aiBlockedTexts[block]
              : inRange.length
                ? `${inRange.length} ${inRange.length === 1 ? 'note' : 'notes'} in ${weekRangeText(range)}`
                : 'No notes of your own in these weeks yet'}
          </span>
        </div>
        {readError ? <AlertRow title="Your notes could not be read">{readError}</AlertRow> : null}
        {draft.error ? <p className="text-sm text-warn">{draft.error}</p> : null}
        {draft.draft ? (
          <div className="flex flex-col gap-2" data-slot="study-set-draft">
            <p className="font-semibold">{draft.draft.title}</p>
            <ul className="flex flex-col gap-2">
              {draft.draft.cards.map((c, i) => (
                <li key={i} className="flex items-start gap-2">
                  <input
                    type="checkbox"
                    aria-label={`Keep ${c.front}`}
                    checked={draft.keep[i] ?? true}
                    onChange={() => draft.toggle(i)}
                    className="mt-1"
                  />
                  <div className="flex flex-col">
                    <span className="font-semibold">{c.front}</span>
                    <span className="whitespace-pre-wrap text-sm text-ink-2">{c.back}</span>
                  </div>
                </li>
              ))}
            </ul>
            <div className="flex gap-2">
              <BusyButton busy={draft.saving} busyLabel="Saving" onClick={() => void draft.save()}>
                Save set
              </BusyButton>
              <Button variant="ghost" onClick={draft.discard}>
                Discard
              </Button>
            </div>
          </div>
        ) : null}
      </div>
    </Section>
  );
}
