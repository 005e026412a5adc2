// A chart artifact drawn as SVG, with a legend, keyboard reading and its numbers as a table.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { useMotionAllowed } from '../../../ui/media';
import type { Chart } from '../shapes';
import { axisTitle, chartLabel, chartWidth, layoutChart, nearestDot, valueText } from './chartLayout';

export const emptyChartText = 'This chart has no data Vessa could read.';
const palette = ['#C24A5C', '#3B6FB6', '#3F9C6D', '#C98A2B'];

// The first showing of a chart's content since the app started draws it in.
const drawn = new Set<string>();

/** The width of an element, followed as it changes; null until measured. */
export function useWidth<T extends HTMLElement>() {
  const ref = useRef<T | null>(null);
  const [width, setWidth] = useState<number | null>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(([entry]) => setWidth(Math.round(entry.contentRect.width) || null));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return [ref, width] as const;
}

export function ChartView({ chart, content }: { chart: Chart | null; content: string }) {
  const [box, measured] = useWidth<HTMLDivElement>();
  const [hidden, setHidden] = useState<Set<string>>(new Set());
  const [note, setNote] = useState<string | null>(null);
  const [focus, setFocus] = useState<number | null>(null);
  const motion = useMotionAllowed();
  const [animate] = useState(() => motion && !drawn.has(content));
  useEffect(() => {
    drawn.add(content);
  }, [content]);
  if (!chart) return <p className="text-sm text-muted-foreground">{emptyChartText}</p>;

  const width = chartWidth(measured);
  const l = layoutChart(chart, width, hidden);
  const unit = chart.y.unit;
  const valuesAt = (k: number) => {
    const key = l.positions[k]?.key;
    return chart.series
      .filter((s) => !hidden.has(s.name))
      .map((s) => {
        const p = s.points.find((q) => q.x === key);
        return p ? `${s.name} ${valueText(p.y, unit)}` : null;
      })
      .filter(Boolean)
      .join(', ');
  };
  const onKey = (e: KeyboardEvent) => {
    const last = l.positions.length - 1;
    const next: Record<string, number | null> = {
      ArrowRight: focus === null ? 0 : Math.min(last, focus + 1),
      ArrowDown: focus === null ? 0 : Math.min(last, focus + 1),
      ArrowLeft: focus === null ? 0 : Math.max(0, focus - 1),
      ArrowUp: focus === null ? 0 : Math.max(0, focus - 1),
      Home: 0,
      End: last,
      Escape: null,
    };
    if (!(e.key in next)) return;
    e.preventDefault();
    setFocus(next[e.key]);
  };
  const toggle = (name: string) => {
    const visible = chart.series.filter((s) => !hidden.has(s.name));
    if (!hidden.has(name) && visible.length === 1) {
      setNote('At least one series stays on');
      return;
    }
    setNote(null);
    const next = new Set(hidden);
    if (next.has(name)) next.delete(name);
    else next.add(name);
    setHidden(next);
  };
  const focusAt = focus === null ? null : l.positions[focus];
  // The pointer highlights the nearest scatter dot within reach, else the nearest position.
  const onPointer = (e: PointerEvent<SVGSVGElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const x = ((e.clientX - r.left) / r.width) * width;
    const y = ((e.clientY - r.top) / r.height) * l.height;
    if (chart.type === 'scatter') {
      const dot = nearestDot(l.dots, x, y);
      setFocus(dot ? l.positions.findIndex((p) => p.key === dot.key) : null);
      return;
    }
    let best: number | null = null;
    l.positions.forEach((p, k) => {
      if (best === null || Math.abs(p.at - x) < Math.abs(l.positions[best].at - x)) best = k;
    });
    setFocus(best);
  };

  return (
    <div ref={box} className="space-y-2 text-sm" data-animate={animate || undefined}>
      <svg
        role="img"
        aria-label={chartLabel(chart)}
        tabIndex={0}
        width={width}
        height={l.height}
        viewBox={`0 0 ${width} ${l.height}`}
        onKeyDown={onKey}
        onPointerMove={onPointer}
        onPointerLeave={() => setFocus(null)}
        className="max-w-full overflow-visible outline-none focus-visible:ring-2 focus-visible:ring-ring"
      >
        {animate && (
          <style>{`@keyframes lumora-rise{from{transform:scaleY(0)}}@keyframes lumora-draw{from{stroke-dashoffset:1}}`}</style>
        )}
        {l.yTicks.map((t) => (
          <g key={t.value}>
            <line
              x1={l.area.left}
              x2={l.area.right}
              y1={t.at}
              y2={t.at}
              stroke="currentColor"
              strokeOpacity={0.12}
            />
            <text
              x={l.area.left - 6}
              y={t.at}
              dy="0.32em"
              textAnchor="end"
              fontSize={11}
              fill="currentColor"
              opacity={0.7}
            >
              {t.label}
            </text>
          </g>
        ))}
        {l.xTicks.map((t, k) => (
          <text
            key={k}
            x={t.at}
            y={l.area.bottom + 16}
            textAnchor="middle"
            fontSize={11}
            fill="currentColor"
            opacity={0.7}
          >
            {t.label}
          </text>
        ))}
        <text x={12} y={14} fontSize={11} fill="currentColor" opacity={0.8}>
          {axisTitle(chart.y.label, unit)}
        </text>
        <text
          x={(l.area.left + l.area.right) / 2}
          y={l.height - 6}
          textAnchor="middle"
          fontSize={11}
          fill="currentColor"
          opacity={0.8}
        >
          {chart.x.label}
        </text>
        {l.bars.map((b, k) => (
          <rect
            key={k}
            x={b.x}
            y={b.y}
            width={b.width}
            height={b.height}
            rx={2}
            fill={palette[b.series % palette.length]}
            opacity={focus === null || focus === b.category ? 1 : 0.45}
            style={
              animate
                ? { transformOrigin: `0 ${l.area.bottom}px`, animation: 'lumora-rise 1700ms ease-out' }
                : undefined
            }
          >
            <title>{`${chart.series[b.series].name}: ${valueText(b.value, unit)}`}</title>
          </rect>
        ))}
        {l.lines.map((s) => (
          <g key={s.series}>
            {s.area && <path d={s.area} fill={palette[s.series % palette.length]} opacity={0.12} />}
            <path
              d={s.path}
              fill="none"
              stroke={palette[s.series % palette.length]}
              strokeWidth={2}
              // A solid line draws in along its own length, measured as 1.
              pathLength={animate && !s.dash ? 1 : undefined}
              strokeDasharray={s.dash || (animate ? 1 : undefined)}
              style={animate && !s.dash ? { animation: 'lumora-draw 1700ms ease-out' } : undefined}
            />
            {s.dots.map((d, k) => (
              <circle
                key={k}
                cx={d.x}
                cy={d.y}
                r={focusAt && focusAt.key === d.key ? 5.5 : 3.5}
                fill={palette[s.series % palette.length]}
              >
                <title>{`${chart.series[s.series].name}: ${valueText(d.value, unit)}`}</title>
              </circle>
            ))}
          </g>
        ))}
        {l.dots.map((d, k) => (
          <circle
            key={k}
            cx={d.x}
            cy={d.y}
            r={focusAt && focusAt.key === d.key ? 7 : 4.5}
            fill={palette[d.series % palette.length]}
            opacity={0.85}
          >
            <title>{`${chart.series[d.series].name}: ${d.key}, ${valueText(d.value, unit)}`}</title>
          </circle>
        ))}
        {focusAt && (
          <line
            x1={focusAt.at}
            x2={focusAt.at}
            y1={l.area.top}
            y2={l.area.bottom}
            stroke="currentColor"
            strokeOpacity={0.3}
          />
        )}
      </svg>
      <p className="sr-only" aria-live="polite">
        {focus === null ? '' : `${l.positions[focus].key}: ${valuesAt(focus)}`}
      </p>
      <div className="flex flex-wrap items-center gap-2">
        {chart.series.map((s, i) => (
          <button
            key={s.name}
            type="button"
            aria-pressed={!hidden.has(s.name)}
            className="flex items-center gap-1 rounded-full border border-border px-2 py-0.5 text-xs aria-[pressed=false]:opacity-50"
            onClick={() => toggle(s.name)}
          >
            <span
              className="inline-block size-2 rounded-full"
              style={{ background: palette[i % palette.length] }}
            />
            {s.name}
          </button>
        ))}
        {note && (
          <span role="status" className="text-xs text-muted-foreground">
            {note}
          </span>
        )}
      </div>
      <details>
        <summary className="cursor-pointer text-xs text-muted-foreground">The numbers</summary>
        <table className="mt-1 w-full border-collapse text-xs">
          <thead>
            <tr>
              <th className="border-b border-border px-2 py-1 text-left">{chart.x.label}</th>
              {chart.series.map((s) => (
                <th key={s.name} className="border-b border-border px-2 py-1 text-left">
                  {s.name}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {l.positions.map((p) => (
              <tr key={String(p.key)}>
                <td className="px-2 py-0.5">{String(p.key)}</td>
                {chart.series.map((s) => {
                  const point = s.points.find((q) => q.x === p.key);
                  return (
                    <td key={s.name} className="px-2 py-0.5 tabular-nums">
                      {point ? valueText(point.y, unit) : ''}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </details>
    </div>
  );
}
