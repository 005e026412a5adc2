// "Where you stand" on a unit's overview: what each band needs, the hurdles the student recorded and
// the marks table. Marks the student has not opened yet count as not marked.
import { useEffect, useMemo, useState } from 'react';
import { Badge, Button, FieldInput, FormField, Section, Stat, StatRow, cn } from '../ui';
import type { Assessment } from '../study/assessments/assessments';
import { numberText } from '../study/assessments/assessmentEdits';
import { heldView } from '../notifications/changeDigest';
import { gradeBand, gradeBandClasses, unitStanding } from '../study/assessments/marks';
import { hurdleTargets, hurdlesKey, setHurdleTarget } from './hurdles';
import {
  bandCells,
  countsForText,
  expectingText,
  marksRows,
  standingFigures,
  standingFooterNote,
  standingHeadline,
  standingMeta,
} from './whereYouStand';
import { words } from '../platform/words';

const footerText = `Worked out on ${words.thisComputer} from the weights on Canvas, and yours where you have set them. Not an official result.`;

export function WhereYouStand({
  code,
  assessments,
  held,
  onSetWeights,
  onHurdlesChange,
}: {
  code: string;
  assessments: readonly Assessment[];
  held: ReadonlySet<string>;
  onSetWeights: () => void;
  /** Told after a hurdle is saved or removed, so the unit outline counts it. */
  onHurdlesChange?: () => void;
}) {
  const rows = useMemo(
    () => heldView([], assessments, held).assessments.filter((a) => a.unit === code),
    [assessments, held, code],
  );
  const [expect, setExpect] = useState<number | null>(null);
  const [targets, setTargets] = useState(hurdleTargets);
  const [adding, setAdding] = useState(false);
  // Another window's change to the hurdles shows here too.
  useEffect(() => {
    const reread = (e: StorageEvent) => {
      if (e.key === hurdlesKey || e.key === null) setTargets(hurdleTargets());
    };
    window.addEventListener('storage', reread);
    return () => window.removeEventListener('storage', reread);
  }, []);

  if (rows.length === 0)
    return (
      <Section span={12} aria-label="Where you stand" title="Where you stand">
        <p className="font-semibold">No assessments yet</p>
        <p className="text-ink-2">
          The planner works out what you need once Canvas lists this unit&apos;s assessments.
        </p>
      </Section>
    );

  const s = unitStanding(rows, { expect, hurdles: targets });
  if (s.totalW <= 0)
    return (
      <Section span={12} aria-label="Where you stand" title="Where you stand">
        <p className="font-semibold">No weights for this unit yet</p>
        <p className="text-ink-2">
          Canvas has not given these assessments a weight, so there is nothing to plan on. They appear here
          once the unit sets them, or you can set them from the unit outline.
        </p>
        <Button variant="outline" className="mt-2" onClick={onSetWeights}>
          Set weights
        </Button>
      </Section>
    );

  const setTarget = (id: string, min: number | null) => {
    setHurdleTarget(id, min);
    setTargets(hurdleTargets());
    onHurdlesChange?.();
  };
  const withHurdle = new Set(s.hurdles.map((h) => h.assessment.id));
  const canAdd = rows.filter((a) => !a.excluded && !withHurdle.has(a.id));
  const note = standingFooterNote(rows);

  return (
    <Section
      span={12}
      aria-label="Where you stand"
      title="Where you stand"
      meta={standingMeta(s)}
      footer={
        <span>
          {footerText}
          {note ? ` ${note}` : ''}
        </span>
      }
    >
      <div className="flex flex-col gap-4">
        <p className="type-section">{standingHeadline(s)}</p>
        <StatRow>
          {standingFigures(s, rows).map((f) => (
            <Stat key={f.label} label={f.label} value={f.value} sub={f.sub} />
          ))}
        </StatRow>
        {s.remainingW > 0 ? (
          <div role="group" aria-label="What each band needs" className="flex flex-col gap-2">
            <h3 className="font-semibold">What each band needs</h3>
            <ul className="grid grid-cols-2 gap-3 md:grid-cols-4">
              {bandCells(s).map((c) => (
                <li key={c.title} className="flex flex-col">
                  <span className="text-sm text-ink-3">{c.title}</span>
                  <span className="type-stat num">{c.value}</span>
                  <span className="text-sm text-ink-2">{c.sub}</span>
                </li>
              ))}
            </ul>
          </div>
        ) : null}
        {s.otherW > 0 ? (
          <div className="flex flex-wrap items-center gap-3">
            <label className="flex min-w-0 flex-1 flex-col gap-1">
              <span>{expectingText(s)}</span>
              <input
                type="range"
                min={40}
                max={100}
                step={1}
                value={Math.max(40, Math.min(100, s.expect))}
                onChange={(e) => setExpect(Number(e.target.value))}
              />
            </label>
            <Button size="sm" variant="ghost" disabled={expect === null} onClick={() => setExpect(null)}>
              Use my average
            </Button>
          </div>
        ) : null}
        <Hurdles
          hurdles={s.hurdles}
          targets={targets}
          canAdd={canAdd}
          adding={adding}
          setAdding={setAdding}
          setTarget={setTarget}
        />
        <MarksTable rows={marksRows(rows)} held={held} />
      </div>
    </Section>
  );
}

function Hurdles({
  hurdles,
  targets,
  canAdd,
  adding,
  setAdding,
  setTarget,
}: {
  hurdles: ReturnType<typeof unitStanding<Assessment>>['hurdles'];
  targets: Readonly<Record<string, number>>;
  canAdd: readonly Assessment[];
  adding: boolean;
  setAdding: (on: boolean) => void;
  setTarget: (id: string, min: number | null) => void;
}) {
  const missed = hurdles.some((h) => h.state === 'missed');
  return (
    <div role="group" aria-label="Hurdles" className="flex flex-col gap-2">
      <h3 className="font-semibold">Hurdles</h3>
      {hurdles.length === 0 ? (
        <p className="text-ink-2">
          None recorded. If the unit outline sets a minimum on a task, add it and the planner holds you to it.
        </p>
      ) : (
        <ul className="flex flex-col gap-1">
          {hurdles.map((h) => (
            <li key={h.assessment.id} className="flex flex-wrap items-center gap-2">
              <span>{h.assessment.name}</span>
              <span className="text-ink-3">{`at least ${numberText(h.min)}`}</span>
              {h.state === 'met' ? (
                <Badge variant="good">Met</Badge>
              ) : h.state === 'missed' ? (
                <Badge variant="warn">Missed</Badge>
              ) : (
                <Badge>Not sat yet</Badge>
              )}
              {targets[h.assessment.id] !== undefined ? (
                <Button size="sm" variant="ghost" onClick={() => setTarget(h.assessment.id, null)}>
                  <span className="sr-only">{`Remove the hurdle on ${h.assessment.name}`}</span>
                  <span aria-hidden="true">×</span>
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
      )}
      {missed ? (
        <p className="text-warn">
          A hurdle was missed. Check the unit outline for what that means for this unit, and ask the
          coordinator.
        </p>
      ) : null}
      {adding && canAdd.length > 0 ? (
        <HurdleForm
          choices={canAdd}
          onCancel={() => setAdding(false)}
          onSave={(id, min) => {
            setTarget(id, min);
            setAdding(false);
          }}
        />
      ) : canAdd.length > 0 ? (
        <Button size="sm" variant="outline" className="self-start" onClick={() => setAdding(true)}>
          Add a hurdle
        </Button>
      ) : null}
    </div>
  );
}

function HurdleForm({
  choices,
  onSave,
  onCancel,
}: {
  choices: readonly Assessment[];
  onSave: (id: string, min: number) => void;
  onCancel: () => void;
}) {
  const [id, setId] = useState(choices[0].id);
  const [min, setMin] = useState('40');
  const value = Number(min.trim());
  const valid = min.trim() !== '' && Number.isFinite(value) && value >= 0 && value <= 100;
  return (
    <form
      aria-label="Add a hurdle"
      className="flex flex-wrap items-end gap-3"
      onSubmit={(e) => {
        e.preventDefault();
        if (valid) onSave(id, Math.round(value));
      }}
    >
      <label className="flex flex-col gap-1 text-sm">
        <span>Assessment with a hurdle</span>
        <select
          className="h-8 rounded-md border border-line px-2"
          value={id}
          onChange={(e) => setId(e.target.value)}
        >
          {choices.map((a) => (
            <option key={a.id} value={a.id}>
              {a.name}
            </option>
          ))}
        </select>
      </label>
      <FormField label="At least">
        <FieldInput
          type="number"
          min={0}
          max={100}
          step="any"
          inputMode="decimal"
          invalid={!valid}
          value={min}
          onChange={(e) => setMin(e.target.value)}
        />
      </FormField>
      <Button type="submit" size="sm" disabled={!valid}>
        Save hurdle
      </Button>
      <Button type="button" size="sm" variant="ghost" onClick={onCancel}>
        Cancel
      </Button>
    </form>
  );
}

function MarksTable({ rows, held }: { rows: readonly Assessment[]; held: ReadonlySet<string> }) {
  return (
    <div role="group" aria-label="Marks" className="flex flex-col gap-2">
      <h3 className="font-semibold">Marks</h3>
      <table className="w-full text-sm">
        <thead>
          <tr className="text-left text-ink-3">
            <th className="font-normal">Assessment</th>
            <th className="font-normal">Weight</th>
            <th className="font-normal">Mark</th>
            <th className="font-normal">Counts for</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((a) => (
            <tr key={a.id}>
              <td>{a.name}</td>
              <td className="num">
                {typeof a.weight === 'number' && a.weight > 0 ? `${numberText(a.weight)}%` : 'No weight'}
              </td>
              <td>
                {held.has(a.id) ? (
                  'New mark'
                ) : typeof a.mark === 'number' ? (
                  <span className={cn('num', gradeBandClasses[gradeBand(a.mark)])}>{a.mark.toFixed(1)}</span>
                ) : typeof a.mark === 'string' && a.mark ? (
                  a.mark
                ) : (
                  'Not marked'
                )}
              </td>
              <td className="num">{countsForText(a)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
