// "What if": the expected mark on the rest of each unit, and what a target average needs.
import { useMemo, useState } from 'react';
import { FieldInput, FormField, PageHeader } from '../ui';
import {
  defaultTargetMark,
  unitsStanding,
  type MarksAssessment,
  type MarksUnit,
} from '../study/assessments/marks';
import { neededText, projectedText, targetAverageOf, unitProgressText } from './whatIf';

export function WhatIfCard({
  units,
  assessments,
}: {
  units: readonly MarksUnit[];
  assessments: readonly MarksAssessment[];
}) {
  const standings = useMemo(() => unitsStanding(units, assessments), [units, assessments]);
  const [targets, setTargets] = useState<Record<string, number>>({});
  const [average, setAverage] = useState('75');
  if (standings.length === 0) return null;
  const projected = projectedText(standings, targets);
  const target = targetAverageOf(average);

  return (
    <section aria-label="What if" className="rounded-lg border border-line p-4">
      <PageHeader title="What if" meta="This semester" />
      <ul className="flex flex-col gap-3">
        {standings.map((s) => {
          const value = targets[s.code] ?? defaultTargetMark(s);
          return (
            <li key={s.code} className="grid grid-cols-[100px_1fr_48px] items-center gap-3">
              <span className="font-semibold">{s.code}</span>
              <div className="flex flex-col gap-1">
                <input
                  type="range"
                  min={40}
                  max={100}
                  step={1}
                  value={value}
                  aria-label={`Expected mark on the rest of ${s.code}`}
                  onChange={(e) => setTargets((t) => ({ ...t, [s.code]: Number(e.target.value) }))}
                />
                <span className="text-sm text-ink-3">{unitProgressText(s)}</span>
              </div>
              <span className="num text-right">{value}</span>
            </li>
          );
        })}
      </ul>
      <div className="mt-4 grid grid-cols-2 gap-4">
        <FormField label="Target average">
          <FieldInput
            value={average}
            inputMode="decimal"
            onChange={(e) => setAverage(e.target.value)}
            onBlur={() => setAverage(String(target))}
          />
        </FormField>
        {projected ? (
          <div>
            <div className="text-sm text-ink-3">Projected average</div>
            <div className="type-title num">{projected.value}</div>
            <div className="text-sm text-ink-2">{projected.line}</div>
          </div>
        ) : null}
      </div>
      <p className="mt-3 text-md text-ink-1">{neededText(target, standings)}</p>
      <p className="mt-3 text-sm text-ink-3">
        Weights come from Canvas, or from you where you have set them. A unit with no weights counts as fully
        unmarked.
      </p>
    </section>
  );
}
