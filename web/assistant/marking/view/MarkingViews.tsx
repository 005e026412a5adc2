// How an estimated marking result is shown: the ring, a criterion's range bar and row, the totals,
// the full view and the compact summary a chat answer or the marking status carries.
import { useId, useState } from 'react';
import { Button } from '../../../ui/button';
import { cn } from '../../../ui/cn';
import type { MarkedCriterion, MarkingTotal } from '../estimate';
import { estimateStanding, percentRangeText, sortCriteria, weakestCriteria } from '../present';
import type { MarkingScale } from '../run';
import { checkYourselfText, ringCentre, ringParts, ringRadius, ringStroke } from './ring';

export interface ShownResult {
  total: Pick<MarkingTotal, 'low' | 'high' | 'outOf'> & { median?: number };
  scale: Pick<MarkingScale, 'hidePoints' | 'percentConvertible'>;
  criteria: readonly MarkedCriterion[];
  samples: number;
  model?: string | null;
}

const one = (n: number) => String(Math.round(n * 10) / 10);
const rangeText = (low: number, high: number) => (low === high ? one(low) : `${one(low)} to ${one(high)}`);

export function MarkRing({
  result,
  size = 176,
  label,
}: {
  result: Pick<ShownResult, 'total' | 'scale'>;
  size?: number;
  label?: string;
}) {
  const hatchId = useId();
  const parts = ringParts(result.total, result.scale.percentConvertible);
  const arc = { cx: ringCentre, cy: ringCentre, r: ringRadius, fill: 'none', strokeWidth: ringStroke };
  return (
    <svg
      role="img"
      aria-label={label ?? `Estimated ${rangeText(result.total.low, result.total.high)}`}
      viewBox="0 0 132 132"
      width={size}
      height={size}
      data-slot="mark-ring"
    >
      <defs>
        <pattern
          id={hatchId}
          width="4"
          height="4"
          patternUnits="userSpaceOnUse"
          patternTransform="rotate(45)"
        >
          <line x1="0" y1="0" x2="0" y2="4" stroke="var(--chart-3)" strokeWidth="2.2" />
        </pattern>
      </defs>
      <circle {...arc} stroke="var(--chart-4)" />
      {parts.filled ? (
        <circle
          {...arc}
          data-part="low"
          data-to={parts.low}
          stroke="var(--chart-1)"
          strokeDasharray={parts.filled.dasharray}
          strokeDashoffset={parts.filled.dashoffset}
          transform={`rotate(-90 ${ringCentre} ${ringCentre})`}
        />
      ) : null}
      {parts.hatch ? (
        <circle
          {...arc}
          data-part="range"
          data-from={parts.low}
          data-to={parts.high}
          stroke={`url(#${hatchId})`}
          strokeDasharray={parts.hatch.dasharray}
          strokeDashoffset={parts.hatch.dashoffset}
          transform={`rotate(-90 ${ringCentre} ${ringCentre})`}
        />
      ) : null}
      {parts.ticks.map((t, i) => (
        <line key={i} data-part="tick" {...t} stroke="var(--chart-3)" strokeWidth="1.5" />
      ))}
    </svg>
  );
}

export function RangeBar({ c }: { c: Pick<MarkedCriterion, 'low' | 'median' | 'high' | 'outOf'> }) {
  const x = (v: number) => (c.outOf > 0 ? Math.min(100, Math.max(0, (v / c.outOf) * 100)) : 0);
  return (
    <svg viewBox="0 0 100 12" width="100" height="12" aria-hidden="true" data-slot="range-bar">
      <rect x="0" y="0" width="100" height="12" rx="3" fill="var(--chart-4)" />
      <rect x="0" y="0" width={x(c.median)} height="12" rx="3" fill="var(--chart-1)" />
      <line x1={x(c.low)} y1="6" x2={x(c.high)} y2="6" stroke="var(--chart-3)" strokeWidth="1.5" />
      <line x1={x(c.low)} y1="2" x2={x(c.low)} y2="10" stroke="var(--chart-3)" strokeWidth="1.5" />
      <line x1={x(c.high)} y1="2" x2={x(c.high)} y2="10" stroke="var(--chart-3)" strokeWidth="1.5" />
    </svg>
  );
}

export function CriterionRow({
  c,
  samples,
  showBand,
  hidePoints,
}: {
  c: MarkedCriterion;
  samples: number;
  showBand: boolean;
  hidePoints: boolean;
}) {
  const [open, setOpen] = useState(false);
  const found = c.evidence.filter((e) => e.verified);
  return (
    <li
      className="flex flex-col gap-1 border-b border-line py-2 text-sm last:border-b-0"
      data-slot="criterion-row"
    >
      <div className="flex items-center gap-2">
        <span
          aria-hidden="true"
          className={cn('size-2 rounded-full border border-ink-2', c.lowConfidence ? '' : 'bg-ink-2')}
        />
        <span className="font-semibold text-ink">{c.name}</span>
        {showBand ? <RangeBar c={c} /> : null}
      </div>
      <span className="text-ink-2">
        {c.level}
        {showBand && !hidePoints ? `, ${one(c.low)} to ${one(c.high)} of ${one(c.outOf)}` : ''}
      </span>
      {c.missing ? <span className="text-ink-2">{c.missing}</span> : null}
      {c.nextLevel ? <span className="text-ink-2">{`For the next level: ${c.nextLevel}`}</span> : null}
      {c.lowConfidence ? (
        <span className="text-ink-2">{checkYourselfText(c.agreement, samples, c.level)}</span>
      ) : null}
      <Button
        size="xs"
        variant="text"
        className="self-start"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {open ? 'Hide what it found' : 'What it found in your work'}
      </Button>
      {open ? (
        <div className="flex flex-col gap-1">
          {c.caveats.map((r, i) => (
            <span key={i} className="text-ink-2">
              {r}
            </span>
          ))}
          <span className="type-label text-ink-3">Found in your work</span>
          {found.length ? (
            found.map((e, i) => <q key={i}>{e.quote}</q>)
          ) : (
            <span className="text-ink-2">
              No quote the marker gave could be found in the work, so none is shown.
            </span>
          )}
        </div>
      ) : null}
    </li>
  );
}

export function Totals({
  result,
  note,
  compact = false,
}: {
  result: ShownResult;
  note?: string | null;
  compact?: boolean;
}) {
  const { low, high, outOf } = result.total;
  const percent = result.scale.percentConvertible ? percentRangeText(low, high, outOf) : null;
  return (
    <div className="flex flex-col gap-1 text-sm" data-slot="marking-totals">
      <span className="text-ink">{`Estimated ${rangeText(low, high)}`}</span>
      {percent ? <span className="text-ink-2">{percent}</span> : null}
      {low === high && result.samples > 1 ? (
        <span className="text-ink-2">Every sample gave the same total. That is agreement, not accuracy.</span>
      ) : null}
      {!compact && note ? <span className="text-ink-2">{note}</span> : null}
      {!compact ? (
        <span className="text-ink-3">
          {`From ${result.samples} ${result.samples === 1 ? 'sample' : 'samples'}${result.model ? ` on ${result.model}` : ''}.`}
        </span>
      ) : null}
    </div>
  );
}

export const estimateDisclaimer = estimateStanding;

export function MarkingResultView({ result, note }: { result: ShownResult; note?: string | null }) {
  const [shown, setShown] = useState(false);
  const hide = result.scale.hidePoints;
  const rows = sortCriteria(result.criteria, hide);
  const { low, high, outOf } = result.total;
  const percent = result.scale.percentConvertible ? percentRangeText(low, high, outOf) : null;
  return (
    <div className="flex flex-col gap-3" data-slot="marking-result">
      <h4 className="type-section text-ink">
        {hide ? 'By criterion' : 'What is missing, biggest gap first'}
      </h4>
      <ul className="flex flex-col">
        {rows.map((c) => (
          <CriterionRow key={c.id} c={c} samples={result.samples} showBand={shown} hidePoints={hide} />
        ))}
      </ul>
      <Button size="sm" variant="outline" className="self-start" onClick={() => setShown(!shown)}>
        {shown ? 'Hide the estimated band' : hide ? 'Show the estimated levels' : 'Show the estimated band'}
      </Button>
      {shown ? (
        hide ? (
          <div className="flex flex-col gap-1 text-sm">
            <span className="text-ink">Estimated levels</span>
            <span className="text-ink-2">
              This rubric hides its points, so the estimate is given as a level per criterion and no total.
            </span>
          </div>
        ) : (
          <div className="flex items-center gap-4">
            <div className="flex flex-col items-center">
              <MarkRing result={result} />
              <span className="text-sm text-ink-3">Estimated</span>
              <span className="text-ink">{`${one(low)} to ${one(high)}`}</span>
              <span className="text-sm text-ink-3">{`of ${one(outOf)}`}</span>
              {percent ? <span className="text-sm text-ink-2">{percent}</span> : null}
            </div>
            <Totals result={result} note={note} />
          </div>
        )
      ) : null}
      <p className="text-sm text-ink-3">{estimateDisclaimer}</p>
    </div>
  );
}

export function CompactSummary({
  result,
  onOpenProject,
}: {
  result: ShownResult;
  onOpenProject?: () => void;
}) {
  const hide = result.scale.hidePoints;
  const first = weakestCriteria({ criteria: [...result.criteria] });
  return (
    <div className="flex flex-col gap-2" data-slot="marking-summary">
      <div className="flex items-center gap-3">
        <MarkRing
          result={result}
          size={96}
          label={
            hide
              ? 'Estimated levels, one per criterion'
              : `${one(result.total.low)} to ${one(result.total.high)}`
          }
        />
        <Totals result={result} compact />
      </div>
      <span className="type-label text-ink-3">Check these first</span>
      <ul className="flex flex-col gap-1 text-sm">
        {first.map((c) => (
          <li key={c.id}>
            {`${c.name}: ${c.level}${hide ? '' : `, ${one(c.low)} to ${one(c.high)} of ${one(c.outOf)}`}`}
          </li>
        ))}
      </ul>
      <p className="text-sm text-ink-3">{estimateDisclaimer}</p>
      {onOpenProject ? (
        <Button size="sm" variant="outline" className="self-start" onClick={onOpenProject}>
          Open in project
        </Button>
      ) : null}
    </div>
  );
}
