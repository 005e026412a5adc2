// A study plan: its blocks by date, and one press that adds them to the calendar.
import { useState } from 'react';
import { words } from '../../../platform/words';
import { paths } from '../../../shell/paths';
import { useSlot } from '../../../shell/registry';
import { Button } from '../../../ui/button';
import { saveFailedText } from '../../../ui/settingsToast';
import type { PlanBlock } from '../content';
import { UnitPicker, useArtifactSurroundings } from './context';

export const emptyPlanText = 'This plan has no study blocks Vessa could read.';

const dayHeading = (date: string) => {
  const parts = new Intl.DateTimeFormat('en-AU', {
    weekday: 'short',
    day: 'numeric',
    month: 'short',
    timeZone: 'UTC',
  }).formatToParts(new Date(`${date}T00:00:00Z`));
  const part = (t: string) => parts.find((p) => p.type === t)?.value ?? '';
  return `${part('weekday')} ${part('day')} ${part('month')}`;
};

/**
 * The calendar id of a block. The chat's id is part of it: artifact ids start again in every
 * chat, so without it a plan from one chat would replace another chat's blocks.
 */
export const planBlockId = (unit: string, chatId: string, artifactId: string, block: PlanBlock) =>
  `${unit}-vessa-${chatId ? `${chatId}-` : ''}${artifactId}-${block.date}-${block.start.replace(':', '')}`;

export const addedText = (n: number) =>
  n === 1 ? '1 study block added to your calendar' : `${n} study blocks added to your calendar`;

export const partlyAddedText = (n: number) => `${addedText(n)}. Lumora couldn't save the rest, so try again.`;

export function StudyPlanView({
  blocks,
  artifactId,
  title,
  unit,
}: {
  blocks: readonly PlanBlock[];
  artifactId: string;
  title: string;
  unit: string | null;
}) {
  const { chatId, units, navigate } = useArtifactSurroundings();
  const saveStudyBlock = useSlot('studyBlockStore')?.saveStudyBlock;
  const [picked, setPicked] = useState(unit ?? '');
  const [added, setAdded] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  if (blocks.length === 0) return <p className="text-sm text-muted-foreground">{emptyPlanText}</p>;

  const groups: { date: string; blocks: PlanBlock[] }[] = [];
  for (const b of blocks) {
    const group = groups.find((g) => g.date === b.date);
    if (group) group.blocks.push(b);
    else groups.push({ date: b.date, blocks: [b] });
  }
  const someLackUnit = blocks.some((b) => !b.unit);
  const none = blocks.every((b) => !b.unit) && !picked;

  const add = () => {
    try {
      let n = 0;
      for (const b of blocks) {
        const owner = b.unit ?? (picked || null);
        if (!owner) continue;
        const kept = saveStudyBlock!(owner, {
          id: planBlockId(owner, chatId, artifactId, b),
          date: b.date,
          start: b.start,
          end: b.end,
          unit: owner,
          title: b.title,
          why: b.why || `From Vessa: ${title}`,
          source: 'week',
        });
        // The button stays, so a second press adds the rest: the ids replace what already landed.
        if (kept === null) return setMessage(n ? partlyAddedText(n) : saveFailedText);
        n++;
      }
      setAdded(true);
      setMessage(addedText(n));
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    }
  };

  return (
    <div className="space-y-3 text-sm">
      {groups.map((g) => (
        <section key={g.date}>
          <h4 className="mb-1 font-semibold">{dayHeading(g.date)}</h4>
          <ul className="space-y-1">
            {g.blocks.map((b) => (
              <li key={b.start + b.title} className="rounded-md border border-border px-2 py-1">
                <span className="tabular-nums">{`${b.start} to ${b.end}`}</span>
                {b.unit && <span className="ml-2 rounded bg-muted px-1 text-xs font-medium">{b.unit}</span>}
                <span className="ml-2 font-medium">{b.title}</span>
                {b.why && <p className="text-muted-foreground">{b.why}</p>}
              </li>
            ))}
          </ul>
        </section>
      ))}
      {someLackUnit && !added && (
        <UnitPicker
          label="Unit for blocks that name none"
          value={picked}
          onChange={setPicked}
          units={units}
        />
      )}
      <div className="flex flex-wrap items-center gap-2">
        <Button size="sm" disabled={added || none || !saveStudyBlock} onClick={add}>
          {added ? 'Added to calendar' : 'Add to calendar'}
        </Button>
        {added && (
          <Button size="sm" variant="link" onClick={() => navigate(paths.calendar())}>
            Open Calendar
          </Button>
        )}
        {message && <span role="status">{message}</span>}
      </div>
      <p className="text-xs text-muted-foreground">
        {`Blocks are kept on ${words.thisComputer}, the way Calendar's study blocks are, and you can remove each one there.`}
      </p>
    </div>
  );
}
