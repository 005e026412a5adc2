// "Sort my notes": the proposals with their ticks, the move, and the undo of the last sort.
import { useState } from 'react';
import { Button } from '../ui';
import { planMoves, runSort, type SortProposal } from '../notes/library';
import { messageOf } from '../lib/errorText';

const notesText = (n: number) => (n === 1 ? '1 note' : `${n} notes`);

export function SortPanel({
  proposals,
  taken,
  onDone,
  onCancel,
  toast,
}: {
  proposals: SortProposal[];
  taken: ReadonlySet<string>;
  onDone: () => void;
  onCancel: () => void;
  toast: (text: string) => void;
}) {
  const [ticked, setTicked] = useState(
    () => new Set(proposals.filter((p) => p.strong && p.to).map((p) => p.from)),
  );
  const [moving, setMoving] = useState(false);
  const guesses = proposals.filter((p) => p.to && !p.strong).length;
  const move = async () => {
    setMoving(true);
    try {
      const moves = await planMoves(
        proposals.filter((p) => ticked.has(p.from)),
        taken,
      );
      const result = await runSort(moves);
      const failed = moves.filter((m) => /\.md$/i.test(m.to)).length - result.notesMoved;
      let text = `Moved ${notesText(result.notesMoved)}`;
      if (failed > 0) text += `, ${failed} could not move`;
      text += '. Undo last sort puts them back';
      if (result.failures.length) {
        text += ` ${result.failures[0]}${result.failures.length > 1 ? ` (and ${result.failures.length - 1} more)` : ''}`;
      }
      toast(text);
      onDone();
    } catch (e) {
      toast(messageOf(e, () => "That didn't work. Try again."));
    } finally {
      setMoving(false);
    }
  };
  if (proposals.length === 0) {
    return (
      <section aria-label="Sort my notes" className="rounded-md border border-line p-3">
        <h3 className="font-medium">Nothing to sort</h3>
        <p className="text-sm text-ink-2">
          Every note has a home. New notes with no unit show up in To sort.
        </p>
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
      </section>
    );
  }
  return (
    <section aria-label="Sort my notes" className="flex flex-col gap-2 rounded-md border border-line p-3">
      <h3 className="font-medium">Sort my notes</h3>
      <p className="text-sm text-ink-2">
        Where Lumora would put each note in To sort. Nothing moves until you press Move.
        {guesses
          ? (guesses === 1 ? ' 1 guess is' : ` ${guesses} guesses are`) + ' left unticked for you to check.'
          : ''}
      </p>
      <ul className="flex flex-col gap-1">
        {proposals.map((p) => (
          <li key={p.from} className="flex items-start gap-2 text-sm">
            <input
              type="checkbox"
              aria-label={`Move ${p.title}`}
              checked={ticked.has(p.from)}
              disabled={!p.to}
              onChange={(e) =>
                setTicked((t) => {
                  const next = new Set(t);
                  if (e.target.checked) next.add(p.from);
                  else next.delete(p.from);
                  return next;
                })
              }
            />
            <span>
              <span className="font-medium">{p.title}</span> <span className="text-ink-3">{p.from}</span>
              <br />
              {p.to ? `to ${p.to}` : p.stays ? 'Stays where it is' : "Can't tell"}{' '}
              <span className="text-ink-3">{p.why}</span>
            </span>
          </li>
        ))}
      </ul>
      <div className="flex gap-2">
        <Button size="sm" disabled={moving || ticked.size === 0} onClick={() => void move()}>
          {moving ? 'Moving' : ticked.size === 1 ? 'Move 1 note' : `Move ${ticked.size} notes`}
        </Button>
        <Button variant="ghost" size="sm" onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </section>
  );
}
