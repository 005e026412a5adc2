// A flashcard deck: one card at a time, then the cards the student keeps filed into Revise.
import { useState } from 'react';
import { cardScheduleStore } from '../../../revision/sets';
import { paths } from '../../../shell/paths';
import { isoDate } from '../../../study/terms/dates';
import { Button } from '../../../ui/button';
import { useIncognito } from '../../chats/incognito';
import type { Card } from '../content';
import { UnitPicker, useArtifactSurroundings } from './context';

export const emptyDeckText = 'This deck has no cards Vessa could read.';
export const incognitoWriteText = 'Incognito is on, so nothing is written to your notes.';

// A deck version once filed stays filed for as long as the app runs.
const filed = new Map<string, string>();
export const forgetFiledDecks = () => filed.clear();

const cardsText = (n: number) => (n === 1 ? '1 card' : `${n} cards`);

export function FlashcardsView({
  cards,
  artifactId,
  version,
  title,
  unit,
}: {
  cards: readonly Card[];
  artifactId: string;
  version: number;
  title: string;
  unit: string | null;
}) {
  const { chatId, units, navigate } = useArtifactSurroundings();
  const incognito = useIncognito();
  const key = `${chatId}:${artifactId}:${version}`;
  const [at, setAt] = useState(0);
  const [open, setOpen] = useState(false);
  const [kept, setKept] = useState(() => cards.map(() => true));
  const [target, setTarget] = useState(unit ?? '');
  const [busy, setBusy] = useState(false);
  const [path, setPath] = useState(() => filed.get(key) ?? null);
  const [message, setMessage] = useState<string | null>(null);
  if (cards.length === 0) return <p className="text-sm text-muted-foreground">{emptyDeckText}</p>;

  const i = at % cards.length;
  const card = cards[i];
  const move = (by: number) => {
    setAt((i + by + cards.length) % cards.length);
    setOpen(false);
  };
  const chosen = cards.filter((_, k) => kept[k]);
  const add = async () => {
    setBusy(true);
    setMessage(null);
    try {
      const where = { unit: target, week: null, source: `Vessa: ${title}` };
      const saved = await cardScheduleStore(where, chosen, isoDate(new Date()));
      filed.set(key, saved);
      setPath(saved);
      setMessage(`${cardsText(chosen.length)} added to Revise. They wait there for your yes.`);
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="space-y-3 text-sm">
      <div className="rounded-lg border border-border p-3">
        <p className="text-xs text-muted-foreground">{`Card ${i + 1} of ${cards.length}`}</p>
        <p className="mt-1 font-medium">{card.front}</p>
        {open && <p className="mt-2 whitespace-pre-line">{card.back}</p>}
        <div className="mt-2 flex gap-2">
          <Button size="sm" variant="outline" onClick={() => setOpen(!open)}>
            {open ? 'Hide answer' : 'Show answer'}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => move(-1)}>
            Back
          </Button>
          <Button size="sm" variant="ghost" onClick={() => move(1)}>
            Next
          </Button>
        </div>
      </div>
      <fieldset className="space-y-1">
        <legend className="font-medium">Keep for Revise</legend>
        {cards.map((c, k) => (
          <label key={k} className="flex items-start gap-2">
            <input
              type="checkbox"
              checked={kept[k]}
              disabled={!!path}
              onChange={(e) => setKept(kept.map((v, j) => (j === k ? e.target.checked : v)))}
            />
            <span>{c.front}</span>
          </label>
        ))}
      </fieldset>
      <UnitPicker label="Unit to file the cards under" value={target} onChange={setTarget} units={units} />
      <div className="flex flex-wrap items-center gap-2">
        <Button
          size="sm"
          disabled={!!path || busy || !target || chosen.length === 0 || incognito}
          title={incognito ? incognitoWriteText : undefined}
          onClick={() => void add()}
        >
          {path
            ? 'Added to Revise'
            : chosen.length === 1
              ? 'Add 1 card to Revise'
              : `Add ${chosen.length} cards to Revise`}
        </Button>
        {path && (
          <Button size="sm" variant="link" onClick={() => navigate(paths.revise(target || unit))}>
            Open Revise
          </Button>
        )}
        {message && <span role="status">{message}</span>}
      </div>
      <p className="text-xs text-muted-foreground">
        Cards go to Revise as a set marked as made by AI, and wait there until you approve them.
      </p>
    </div>
  );
}
