// What the student said is not theirs: hidden streams and single assessments, each undoable.
import { useState } from 'react';
import { Button } from '../ui';
import { joinAnd } from '../study/assessments/assessmentEdits';
import { shortDateYear } from '../study/terms/dates';
import type { ZazValue } from '../study/data/ZazProvider';

export function NotForYou({
  data,
  now,
}: {
  data: Pick<ZazValue, 'notForMe' | 'notMine' | 'setNotForMe' | 'setStreams'>;
  now: Date;
}) {
  const [open, setOpen] = useState(false);
  const n = data.notForMe.length;
  if (n === 0) return null;
  const streams = Object.entries(data.notMine.streams).filter(([, codes]) => codes.length > 0);
  return (
    <section aria-label="Not for you" className="flex flex-col gap-2 text-sm">
      <Button variant="ghost" size="sm" className="self-start" onClick={() => setOpen((o) => !o)}>
        {open ? `Hide what's not for you (${n})` : `Show what's not for you (${n})`}
      </Button>
      {open ? (
        <>
          {streams.map(([unit, codes]) => (
            <p key={unit}>
              {`All ${joinAnd(codes)} work in ${unit} is hidden.`}{' '}
              <Button size="sm" variant="outline" onClick={() => data.setStreams(unit, null)}>
                Show it again
              </Button>
            </p>
          ))}
          <ul>
            {data.notForMe.map((a) => (
              <li key={a.id} className="flex items-center gap-2">
                <span>{a.unit}</span>
                <span>{a.name}</span>
                <span className="text-ink-3">{a.due ? shortDateYear(new Date(a.due), now) : ''}</span>
                {data.notMine.ids.includes(a.id) ? (
                  <Button size="sm" variant="ghost" onClick={() => data.setNotForMe(a.id, false)}>
                    Show again
                  </Button>
                ) : (
                  <span className="text-ink-3">With its stream</span>
                )}
              </li>
            ))}
          </ul>
        </>
      ) : null}
    </section>
  );
}
