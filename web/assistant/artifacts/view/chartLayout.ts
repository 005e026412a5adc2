// The drawing rules of a chart artifact: axis steps, tick labels, the plot area and where every
// bar, line and dot goes. Plain numbers, so the view only draws them.
import type { Chart } from '../shapes';

export const chartHeight = 280;
export const dashes = ['', '6 3', '2 3', '8 3 2 3'];

export const chartWidth = (measured: number | null) => Math.min(760, Math.max(300, measured ?? 520));

const tidy = (v: number) => Number(v.toPrecision(12));

export interface Axis {
  step: number;
  ticks: number[];
  min: number;
  max: number;
}

/** Ticks on a step of 1, 2 or 5 times a power of ten, covering low to high. */
export function axisSteps(low: number, high: number, count: number): Axis {
  if (!(high > low)) {
    const widen = low === 0 ? 1 : Math.abs(low) / 10;
    low -= widen;
    high += widen;
  }
  const raw = (high - low) / count;
  const m = 10 ** Math.floor(Math.log10(raw));
  const step = m * ([1, 2, 5, 10].find((f) => f >= raw / m - 1e-9) ?? 10);
  const first = Math.floor(tidy(low / step));
  const last = Math.ceil(tidy(high / step));
  const ticks: number[] = [];
  for (let k = first; k <= last; k++) ticks.push(tidy(k * step));
  return { step, ticks, min: ticks[0], max: ticks[ticks.length - 1] };
}

const compact = new Intl.NumberFormat('en', { notation: 'compact', maximumFractionDigits: 1 });

export function tickLabel(value: number, step: number): string {
  if (Math.abs(value) >= 100000) return compact.format(value);
  return value.toFixed(Math.min(6, Math.max(0, -Math.floor(Math.log10(step)))));
}

const currency = /^[A-Z]{0,2}[$£€¥]$/;

/** A value for tooltips and the table: up to 6 significant digits, with its unit. */
export function valueText(value: number, unit?: string): string {
  const digits = String(Number(value.toPrecision(6)));
  if (!unit) return digits;
  if (unit === '%') return `${digits}%`;
  if (currency.test(unit)) return value < 0 ? `-${unit}${digits.slice(1)}` : `${unit}${digits}`;
  return `${digits} ${unit}`;
}

export const axisTitle = (label: string, unit?: string) => (unit ? `${label} (${unit})` : label);

export interface PlotArea {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export function plotArea(width: number, height: number, yLabels: readonly string[]): PlotArea {
  const left = 12 + 7 * Math.max(0, ...yLabels.map((l) => l.length));
  return { left, top: 24, right: Math.max(left + 60, width - 14), bottom: height - 40 };
}

/** Every k-th category label shows, so labels of this length do not overlap. */
export const labelStride = (longest: number, slot: number) =>
  Math.max(1, Math.ceil((Math.min(14, longest) * 6.6 + 8) / slot));

export const cutLabel = (label: string) => (label.length > 14 ? label.slice(0, 14) : label);

export function barGroup(slot: number, visible: number): { group: number; bar: number } {
  const group = Math.min(0.72 * slot, visible * 56 + (visible - 1) * 3);
  return { group, bar: (group - (visible - 1) * 3) / visible };
}

export const isNumericX = (chart: Chart) =>
  chart.type === 'scatter' ||
  (chart.type === 'line' && chart.series.every((s) => s.points.every((p) => typeof p.x === 'number')));

export interface Layout {
  width: number;
  height: number;
  area: PlotArea;
  y: Axis;
  yTicks: { value: number; at: number; label: string }[];
  /** Numeric x: its axis; else the categories with their slot centres. */
  x: Axis | null;
  xTicks: { label: string; at: number }[];
  categories: string[];
  positions: { key: string | number; at: number }[];
  bars: {
    series: number;
    category: number;
    x: number;
    y: number;
    width: number;
    height: number;
    value: number;
  }[];
  lines: {
    series: number;
    path: string;
    area: string | null;
    dash: string;
    dots: { x: number; y: number; value: number; key: string | number }[];
  }[];
  dots: { series: number; x: number; y: number; value: number; key: string | number }[];
}

export function layoutChart(chart: Chart, width: number, hidden: ReadonlySet<string> = new Set()): Layout {
  const height = chartHeight;
  const shown = chart.series.map((s, i) => ({ s, i })).filter(({ s }) => !hidden.has(s.name));
  const values = shown.flatMap(({ s }) => s.points.map((p) => p.y));
  let low = values.length ? Math.min(...values) : 0;
  let high = values.length ? Math.max(...values) : 1;
  if (chart.type === 'bar') {
    low = Math.min(low, 0);
    high = Math.max(high, 0);
    if (low === high) high = low + 1;
  }
  const y = axisSteps(low, high, 5);
  const yLabels = y.ticks.map((t) => tickLabel(t, y.step));
  const area = plotArea(width, height, yLabels);
  const yAt = (v: number) => area.bottom - ((v - y.min) / (y.max - y.min)) * (area.bottom - area.top);
  const yTicks = y.ticks.map((t, k) => ({ value: t, at: yAt(t), label: yLabels[k] }));

  const numeric = isNumericX(chart);
  let x: Axis | null = null;
  let xAt: (key: string | number) => number;
  let xTicks: Layout['xTicks'] = [];
  const categories: string[] = [];
  let slot = 0;
  if (numeric) {
    const xs = chart.series.flatMap((s) => s.points.map((p) => p.x as number));
    x = axisSteps(Math.min(...xs), Math.max(...xs), 6);
    const axis = x;
    xAt = (k) => area.left + (((k as number) - axis.min) / (axis.max - axis.min)) * (area.right - area.left);
    xTicks = axis.ticks.map((t) => ({ label: tickLabel(t, axis.step), at: xAt(t) }));
  } else {
    for (const s of chart.series)
      for (const p of s.points) if (!categories.includes(String(p.x))) categories.push(String(p.x));
    slot = (area.right - area.left) / Math.max(1, categories.length);
    const index = new Map(categories.map((c, k) => [c, k]));
    xAt = (k) => area.left + slot * ((index.get(String(k)) ?? 0) + 0.5);
    const k = labelStride(Math.max(0, ...categories.map((c) => c.length)), slot);
    xTicks = categories.flatMap((c, i) => (i % k === 0 ? [{ label: cutLabel(c), at: xAt(c) }] : []));
  }
  const keys: (string | number)[] = numeric
    ? [...new Set(chart.series.flatMap((s) => s.points.map((p) => p.x as number)))].sort((a, b) => a - b)
    : categories;
  const positions = keys.map((key) => ({ key, at: xAt(key) }));

  const bars: Layout['bars'] = [];
  const lines: Layout['lines'] = [];
  const dots: Layout['dots'] = [];
  if (chart.type === 'bar') {
    const { group, bar } = barGroup(slot, shown.length);
    const zero = yAt(0);
    shown.forEach(({ s, i }, order) => {
      for (const p of s.points) {
        const category = categories.indexOf(String(p.x));
        const left = xAt(p.x) - group / 2 + order * (bar + 3);
        const top = yAt(p.y);
        bars.push({
          series: i,
          category,
          x: left,
          y: Math.min(top, zero),
          width: bar,
          height: Math.abs(zero - top),
          value: p.y,
        });
      }
    });
  } else if (chart.type === 'line') {
    for (const { s, i } of shown) {
      const points = [...s.points]
        .sort((a, b) =>
          numeric ? (a.x as number) - (b.x as number) : keys.indexOf(String(a.x)) - keys.indexOf(String(b.x)),
        )
        .map((p) => ({ x: xAt(p.x), y: yAt(p.y), value: p.y, key: p.x }));
      const path = points.map((p, k) => `${k ? 'L' : 'M'}${p.x.toFixed(2)} ${p.y.toFixed(2)}`).join(' ');
      const under =
        shown.length === 1 && points.length > 1
          ? `${path} L${points[points.length - 1].x.toFixed(2)} ${area.bottom} L${points[0].x.toFixed(2)} ${area.bottom} Z`
          : null;
      lines.push({ series: i, path, area: under, dash: dashes[i % dashes.length], dots: points });
    }
  } else {
    for (const { s, i } of shown)
      for (const p of s.points) dots.push({ series: i, x: xAt(p.x), y: yAt(p.y), value: p.y, key: p.x });
  }
  return { width, height, area, y, yTicks, x, xTicks, categories, positions, bars, lines, dots };
}

/** The scatter dot nearest the pointer, when one lies within 34 pixels. */
export function nearestDot<T extends { x: number; y: number }>(
  dots: readonly T[],
  px: number,
  py: number,
): T | null {
  let best: T | null = null;
  let bestDistance = 34;
  for (const d of dots) {
    const distance = Math.hypot(d.x - px, d.y - py);
    if (distance <= bestDistance) {
      best = d;
      bestDistance = distance;
    }
  }
  return best;
}

const typeNames = { bar: 'Bar', line: 'Line', scatter: 'Scatter' } as const;

export function chartLabel(chart: Chart): string {
  const points = chart.series.reduce((n, s) => n + s.points.length, 0);
  const series = chart.series.length;
  return `${typeNames[chart.type]} chart: ${chart.title}. ${chart.y.label} by ${chart.x.label}, ${series} series and ${points} point${points === 1 ? '' : 's'}.`;
}
