// A diagram artifact: boxes and arrows in layers, stepped through or followed box by box.
import { useId, useMemo, useState, type KeyboardEvent } from 'react';
import { Button } from '../../../ui/button';
import { roleLabels, type Diagram, type DiagramRole } from '../shapes';
import { useWidth } from './ChartView';
import { diagramLabel, diagramScale, joinNames, layerTone, layoutDiagram } from './diagramLayout';

export const emptyDiagramText = 'This diagram has no boxes Vessa could read.';
const tones = ['#F6D9DE', '#F2C9C0', '#EBD5B5', '#D9DFC2', '#C9DCD6'];
const roleTones: Record<DiagramRole, string> = {
  start: '#F6D9DE',
  step: '#E4E4EA',
  cause: '#F2C9C0',
  effect: '#EBD5B5',
  outcome: '#C9DCD6',
  risk: '#F4B9B2',
  note: '#F3EBD2',
};

export function DiagramView({ diagram, fit = false }: { diagram: Diagram | null; fit?: boolean }) {
  const [box, measured] = useWidth<HTMLDivElement>();
  const [selected, setSelected] = useState<string | null>(null);
  const [step, setStep] = useState<number | null>(null);
  const marker = `arrow-${useId().replace(/:/g, '')}`;
  const layout = useMemo(() => (diagram ? layoutDiagram(diagram) : null), [diagram]);
  if (!diagram || !layout) return <p className="text-sm text-muted-foreground">{emptyDiagramText}</p>;

  const scale = diagramScale(layout.width, measured, fit);
  const byId = new Map(layout.boxes.map((b) => [b.id, b]));
  const anyRole = layout.boxes.some((b) => b.role);
  const fill = (b: (typeof layout.boxes)[number]) =>
    anyRole
      ? b.role
        ? roleTones[b.role as DiagramRole]
        : '#EEEEF2'
      : tones[layerTone(b.layer, layout.layers)];
  const shownLayer = (layer: number) => step === null || layer <= step;
  const names = (ids: string[]) => joinNames(ids.map((id) => byId.get(id)!.label));
  const into = selected ? diagram.edges.filter((e) => e.to === selected).map((e) => e.from) : [];
  const outOf = selected ? diagram.edges.filter((e) => e.from === selected).map((e) => e.to) : [];
  const down = diagram.direction !== 'right';

  const onKey = (e: KeyboardEvent) => {
    const current = selected ? byId.get(selected)! : null;
    const forward = down ? 'ArrowDown' : 'ArrowRight';
    const backward = down ? 'ArrowUp' : 'ArrowLeft';
    const sideways = down ? ['ArrowLeft', 'ArrowRight'] : ['ArrowUp', 'ArrowDown'];
    let next: string | null | undefined;
    if (e.key === 'Escape') next = null;
    else if (!current) next = ['Enter', ' '].includes(e.key) ? null : layout.boxes[0]?.id;
    else if (e.key === forward) next = outOf[0];
    else if (e.key === backward) next = into[0];
    else if (sideways.includes(e.key)) {
      const row = layout.order[current.layer].filter((k) => byId.has(k));
      const at = row.indexOf(current.id) + (e.key === sideways[0] ? -1 : 1);
      next = row[at];
    } else return;
    e.preventDefault();
    if (next !== undefined) setSelected(next);
  };

  return (
    <div ref={box} className="space-y-2 text-sm">
      <div
        style={{ width: layout.width * scale, height: layout.height * scale }}
        className="max-w-full overflow-hidden"
      >
        <svg
          role="img"
          aria-label={diagramLabel(diagram)}
          tabIndex={0}
          width={layout.width}
          height={layout.height}
          viewBox={`0 0 ${layout.width} ${layout.height}`}
          style={{ transform: `scale(${scale})`, transformOrigin: '0 0' }}
          onKeyDown={onKey}
          className="outline-none"
        >
          <defs>
            <marker
              id={marker}
              viewBox="0 0 10 10"
              refX="9"
              refY="5"
              markerWidth="7"
              markerHeight="7"
              orient="auto-start-reverse"
            >
              <path d="M0 0 L10 5 L0 10 z" fill="currentColor" />
            </marker>
          </defs>
          {layout.arrows.map((a, k) => {
            const visible = shownLayer(Math.max(byId.get(a.from)!.layer, byId.get(a.to)!.layer));
            if (!visible) return null;
            const lit = selected !== null && (a.from === selected || a.to === selected);
            return (
              <g key={k} opacity={selected === null || lit ? 0.85 : 0.3}>
                <polyline
                  points={a.points.map((p) => `${p.x},${p.y}`).join(' ')}
                  fill="none"
                  stroke="currentColor"
                  strokeWidth={lit ? 2 : 1.4}
                  markerEnd={`url(#${marker})`}
                />
                {a.label && a.labelAt && (
                  <text x={a.labelAt.x + 4} y={a.labelAt.y - 4} fontSize={11} fill="currentColor">
                    {a.label}
                  </text>
                )}
              </g>
            );
          })}
          {layout.boxes.map((b) =>
            shownLayer(b.layer) ? (
              <g
                key={b.id}
                data-box={b.id}
                onClick={() => setSelected(selected === b.id ? null : b.id)}
                className="cursor-pointer"
                opacity={
                  selected === null || selected === b.id || into.includes(b.id) || outOf.includes(b.id)
                    ? 1
                    : 0.45
                }
              >
                <rect
                  x={b.x}
                  y={b.y}
                  width={b.width}
                  height={b.height}
                  rx={10}
                  fill={fill(b)}
                  stroke={selected === b.id ? '#8E2C3D' : '#00000022'}
                  strokeWidth={selected === b.id ? 2 : 1}
                />
                {b.labelLines.map((line, k) => (
                  <text
                    key={k}
                    x={b.x + b.width / 2}
                    y={b.y + 12 + 18 * k + 13}
                    textAnchor="middle"
                    fontSize={13}
                    fontWeight={600}
                    fill="#2A1A1E"
                  >
                    {line}
                  </text>
                ))}
                {b.noteLines.map((line, k) => (
                  <text
                    key={`n${k}`}
                    x={b.x + b.width / 2}
                    y={b.y + 12 + 18 * b.labelLines.length + 4 + 15 * k + 11}
                    textAnchor="middle"
                    fontSize={11}
                    fill="#4A3A3E"
                  >
                    {line}
                  </text>
                ))}
              </g>
            ) : null,
          )}
        </svg>
      </div>
      {anyRole && (
        <ul className="flex flex-wrap gap-2 text-xs" aria-label="Roles">
          {[...new Set(layout.boxes.map((b) => b.role).filter(Boolean))].map((r) => (
            <li key={r} className="flex items-center gap-1">
              <span
                className="inline-block size-2.5 rounded-sm"
                style={{ background: roleTones[r as DiagramRole] }}
              />
              {roleLabels[r as DiagramRole]}
            </li>
          ))}
        </ul>
      )}
      <div className="flex flex-wrap items-center gap-2">
        {step === null ? (
          <Button size="sm" variant="outline" onClick={() => setStep(0)}>
            Step through
          </Button>
        ) : (
          <>
            <Button size="sm" variant="ghost" disabled={step === 0} onClick={() => setStep(step - 1)}>
              Back
            </Button>
            <span>{`${step + 1} of ${layout.layers}`}</span>
            <Button
              size="sm"
              variant="ghost"
              disabled={step + 1 >= layout.layers}
              onClick={() => setStep(step + 1)}
            >
              Next
            </Button>
            <Button size="sm" variant="ghost" onClick={() => setStep(null)}>
              Show all
            </Button>
          </>
        )}
      </div>
      <div aria-live="polite">
        {selected ? (
          <div>
            <p className="font-medium">{byId.get(selected)!.label}</p>
            {byId.get(selected)!.note && <p className="text-muted-foreground">{byId.get(selected)!.note}</p>}
            {into.length > 0 && <p>{`Follows ${names(into)}.`}</p>}
            {outOf.length > 0 && <p>{`Leads to ${names(outOf)}.`}</p>}
          </div>
        ) : (
          <p className="text-muted-foreground">Select a box to follow what leads into it and out of it.</p>
        )}
      </div>
    </div>
  );
}
