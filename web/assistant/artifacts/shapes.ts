// Charts and diagrams: JSON data the panel draws. A check names the first problem it finds, so the
// model can correct its call.
import { parseJsonContent } from './content';

export type ChartType = 'bar' | 'line' | 'scatter';

export interface Chart {
  type: ChartType;
  title: string;
  x: { label: string };
  y: { label: string; unit?: string };
  series: { name: string; points: { x: string | number; y: number }[] }[];
}

export type DiagramRole = 'start' | 'step' | 'cause' | 'effect' | 'outcome' | 'risk' | 'note';

export interface Diagram {
  title: string;
  direction: 'down' | 'right';
  nodes: { id: string; label: string; note: string | null; role?: DiagramRole }[];
  edges: { from: string; to: string; label: string | null }[];
}

export const roleLabels: Record<DiagramRole, string> = {
  start: 'Start',
  step: 'Step',
  cause: 'Cause',
  effect: 'Effect',
  outcome: 'Outcome',
  risk: 'Risk',
  note: 'Aside',
};

export const chartExample =
  '{"type": "bar", "title": "Marks so far", "x": {"label": "Assessment"}, "y": {"label": "Mark", "unit": "%"}, "series": [{"name": "Marks", "points": [{"x": "Essay", "y": 72}]}]}';
export const diagramExample =
  '{"title": "How a bill becomes law", "direction": "down", "nodes": [{"id": "a", "label": "Bill drafted", "role": "start"}, {"id": "b", "label": "Debated", "note": "Both houses"}], "edges": [{"from": "a", "to": "b", "label": "tabled"}]}';

type Checked<T> = { ok: true; value: T } | { ok: false; problem: string };

const isObject = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown, max: number) => (typeof v === 'string' ? v.trim().slice(0, max) : '');
const shown = (v: unknown) => (typeof v === 'string' ? JSON.stringify(v) : String(JSON.stringify(v) ?? v));

export function checkChart(content: string): Checked<Chart> {
  const data = parseJsonContent(content);
  const fail = (problem: string): Checked<Chart> => ({ ok: false, problem });
  if (!isObject(data)) return fail('the content is not a JSON object.');
  const type = data.type;
  if (type !== 'bar' && type !== 'line' && type !== 'scatter')
    return fail(`type is ${shown(type)}; it must be "bar", "line" or "scatter".`);
  const title = text(data.title, 120);
  if (!title) return fail('title is missing.');
  const xLabel = isObject(data.x) ? text(data.x.label, 60) : '';
  if (!xLabel) return fail('the x label is missing: give "x": {"label": "Week"}.');
  const yLabel = isObject(data.y) ? text(data.y.label, 60) : '';
  if (!yLabel) return fail('the y label is missing: give "y": {"label": "Mark", "unit": "%"}.');
  const unit = isObject(data.y) ? text(data.y.unit, 16) : '';
  if (!Array.isArray(data.series) || data.series.length === 0)
    return fail('series must be a list with at least one series.');
  if (data.series.length > 4) return fail(`there are ${data.series.length} series; at most 4 are drawn.`);
  const series: Chart['series'] = [];
  const allX = new Set<string | number>();
  for (const [i, s] of data.series.entries()) {
    if (!isObject(s) || !('points' in s))
      return fail(`series ${i + 1} is not an object with a name and points.`);
    const name = text(s.name, 40);
    if (!name) return fail(`series ${i + 1} has no name.`);
    if (series.some((o) => o.name === name))
      return fail(`the series name ${JSON.stringify(name)} is used twice.`);
    if (!Array.isArray(s.points) || s.points.length === 0)
      return fail(`series ${JSON.stringify(name)} has no points.`);
    if (s.points.length > 60)
      return fail(
        `series ${JSON.stringify(name)} has ${s.points.length} points; at most 60 are drawn. Sum or sample them.`,
      );
    const points: Chart['series'][number]['points'] = [];
    for (const [j, p] of s.points.entries()) {
      const where = `point ${j + 1} of series ${JSON.stringify(name)}`;
      if (!isObject(p)) return fail(`${where} is not an object like {"x": "Essay", "y": 72}.`);
      let x: string | number;
      if (typeof p.x === 'number' && Number.isFinite(p.x)) x = p.x;
      else if (typeof p.x === 'string' && p.x.trim() !== '') x = p.x.trim().slice(0, 40);
      else return fail(`${where} has an x that is neither a short text nor a number.`);
      if (typeof p.y !== 'number' || !Number.isFinite(p.y) || Math.abs(p.y) > 999999999999999)
        return fail(
          `${where} has a y that is not a number (${p.y === undefined || typeof p.y === 'number' ? 'missing or not finite' : 'got ' + shown(p.y)}).`,
        );
      points.push({ x, y: p.y });
    }
    series.push({ name, points });
  }
  for (const s of series) {
    if (type === 'scatter') {
      const bad = s.points.find((p) => typeof p.x === 'string');
      if (bad)
        return fail(
          `series ${JSON.stringify(s.name)} has the text x ${JSON.stringify(bad.x)}; a scatter chart needs numbers for x. Use a bar or line chart for categories.`,
        );
    }
  }
  if (type === 'line') {
    const kinds = new Set(series.flatMap((s) => s.points.map((p) => typeof p.x)));
    if (kinds.size > 1) return fail("a line chart's x values must be all numbers or all text, not a mix.");
  }
  if (type !== 'scatter') {
    for (const s of series) {
      const seen = new Set<string | number>();
      for (const p of s.points) {
        if (seen.has(p.x))
          return fail(`series ${JSON.stringify(s.name)} gives the x ${JSON.stringify(p.x)} twice.`);
        seen.add(p.x);
        allX.add(p.x);
      }
    }
    if (allX.size > 60) return fail(`there are ${allX.size} different x values; at most 60 are drawn.`);
  }
  return {
    ok: true,
    value: {
      type,
      title,
      x: { label: xLabel },
      y: unit ? { label: yLabel, unit } : { label: yLabel },
      series,
    },
  };
}

const roles = Object.keys(roleLabels) as DiagramRole[];

export function checkDiagram(content: string): Checked<Diagram> {
  const data = parseJsonContent(content);
  const fail = (problem: string): Checked<Diagram> => ({ ok: false, problem });
  if (!isObject(data)) return fail('the content is not a JSON object.');
  const title = text(data.title, 120);
  if (!title) return fail('title is missing.');
  const direction = data.direction === undefined ? 'down' : data.direction;
  if (direction !== 'down' && direction !== 'right')
    return fail(`direction is ${shown(direction)}; it must be "down" or "right".`);
  if (!Array.isArray(data.nodes) || data.nodes.length === 0)
    return fail('nodes must be a list with at least one node.');
  if (data.nodes.length > 24)
    return fail(`there are ${data.nodes.length} nodes; at most 24 are drawn. Group steps together.`);
  const nodes: Diagram['nodes'] = [];
  for (const [i, n] of data.nodes.entries()) {
    if (!isObject(n)) return fail(`node ${i + 1} is not an object.`);
    if (typeof n.id !== 'string' || !/^[A-Za-z0-9_-]{1,32}$/.test(n.id))
      return fail(`node ${i + 1} has the id ${shown(n.id)}; an id is 1 to 32 letters, digits, "-" or "_".`);
    if (nodes.some((o) => o.id === n.id))
      return fail(`the id ${JSON.stringify(n.id)} is used twice; ids must be unique.`);
    const label = text(n.label, 60);
    if (!label) return fail(`node ${JSON.stringify(n.id)} has no label.`);
    const note = text(n.note, 120) || null;
    const role = typeof n.role === 'string' ? (n.role.toLowerCase() as DiagramRole) : undefined;
    nodes.push(role && roles.includes(role) ? { id: n.id, label, note, role } : { id: n.id, label, note });
  }
  const rawEdges = data.edges === undefined ? [] : data.edges;
  if (!Array.isArray(rawEdges)) return fail('edges must be a list.');
  if (rawEdges.length > 40) return fail(`there are ${rawEdges.length} edges; at most 40 are drawn.`);
  const ids = nodes.map((n) => n.id);
  const edges: Diagram['edges'] = [];
  for (const [i, e] of rawEdges.entries()) {
    if (!isObject(e)) return fail(`edge ${i + 1} is not an object.`);
    for (const end of [e.from, e.to])
      if (typeof end !== 'string' || !ids.includes(end))
        return fail(
          `edge ${i + 1} joins ${shown(end)}, which is not a node id; the ids are ${ids.join(', ')}.`,
        );
    const from = e.from as string;
    const to = e.to as string;
    if (from === to) return fail(`edge ${i + 1} goes from ${JSON.stringify(from)} to itself.`);
    if (edges.some((o) => o.from === from && o.to === to))
      return fail(`there are two edges from ${JSON.stringify(from)} to ${JSON.stringify(to)}; keep one.`);
    edges.push({ from, to, label: text(e.label, 40) || null });
  }
  return { ok: true, value: { title, direction, nodes, edges } };
}
