// The layered drawing of a diagram artifact: box sizes, cycles laid out reversed, longest-path
// layers, placeholder points for long edges, crossing-reducing order, positions fitted under
// order constraints, and right-angled arrows between ports.
import type { Diagram } from '../shapes';

export const boxWidth = 168;
const placeholderSize = 14;

/** Text wrapped at `width` characters to at most `max` lines; the overflow joins the last line, cut with "…". */
export function wrapText(text: string, width: number, max: number): string[] {
  const lines: string[] = [];
  let line = '';
  for (let word of text.split(/\s+/).filter(Boolean)) {
    while (word.length > width) {
      if (line) lines.push(line);
      lines.push(word.slice(0, width));
      word = word.slice(width);
      line = '';
    }
    if (!line) line = word;
    else if (line.length + 1 + word.length <= width) line += ' ' + word;
    else {
      lines.push(line);
      line = word;
    }
  }
  if (line) lines.push(line);
  if (lines.length <= max) return lines;
  const last = lines.slice(max - 1).join(' ');
  return [...lines.slice(0, max - 1), last.slice(0, width - 1).trimEnd() + '…'];
}

export function boxSize(label: string, note: string | null) {
  const labelLines = wrapText(label, 19, 3);
  const noteLines = note ? wrapText(note, 22, 2) : [];
  const height = Math.max(
    40,
    12 + 18 * labelLines.length + (noteLines.length ? 4 + 15 * noteLines.length : 0) + 12,
  );
  return { width: boxWidth, height, labelLines, noteLines };
}

/** The edges, by index, that return to a node on the current path of a depth-first walk in node order. */
export function reversedEdges(diagram: Pick<Diagram, 'nodes' | 'edges'>): Set<number> {
  const state = new Map<string, 'open' | 'done'>();
  const back = new Set<number>();
  const visit = (id: string) => {
    state.set(id, 'open');
    diagram.edges.forEach((e, k) => {
      if (e.from !== id) return;
      const s = state.get(e.to);
      if (s === 'open') back.add(k);
      else if (!s) visit(e.to);
    });
    state.set(id, 'done');
  };
  for (const n of diagram.nodes) if (!state.has(n.id)) visit(n.id);
  return back;
}

/** Each node's layer: the longest path to it from a node without incoming edges. */
export function layersOf(
  diagram: Pick<Diagram, 'nodes' | 'edges'>,
  reversed: ReadonlySet<number>,
): Map<string, number> {
  const layer = new Map<string, number>();
  const incoming = new Map<string, string[]>(diagram.nodes.map((n) => [n.id, []]));
  diagram.edges.forEach((e, k) => {
    if (!reversed.has(k)) incoming.get(e.to)!.push(e.from);
  });
  const depth = (id: string): number => {
    const known = layer.get(id);
    if (known !== undefined) return known;
    const d = Math.max(-1, ...incoming.get(id)!.map(depth)) + 1;
    layer.set(id, d);
    return d;
  };
  for (const n of diagram.nodes) depth(n.id);
  return layer;
}

interface Item {
  key: string;
  node: string | null;
  layer: number;
  across: number;
  along: number;
  pos: number;
}

/** Positions under order and spacing constraints nearest the wanted ones, by least squares. */
export function fitInOrder(wanted: readonly number[], gaps: readonly number[]): number[] {
  const offsets = [0];
  for (let i = 1; i < wanted.length; i++) offsets.push(offsets[i - 1] + gaps[i - 1]);
  // Pool adjacent violators on the wanted positions less their offsets, which must not decrease.
  const blocks: { sum: number; count: number }[] = [];
  for (let i = 0; i < wanted.length; i++) {
    blocks.push({ sum: wanted[i] - offsets[i], count: 1 });
    while (blocks.length > 1) {
      const b = blocks[blocks.length - 1];
      const a = blocks[blocks.length - 2];
      if (a.sum / a.count <= b.sum / b.count) break;
      blocks.splice(-2, 2, { sum: a.sum + b.sum, count: a.count + b.count });
    }
  }
  const out: number[] = [];
  for (const b of blocks) for (let k = 0; k < b.count; k++) out.push(b.sum / b.count + offsets[out.length]);
  return out;
}

export interface DiagramBox {
  id: string;
  label: string;
  note: string | null;
  role?: string;
  layer: number;
  x: number;
  y: number;
  width: number;
  height: number;
  labelLines: string[];
  noteLines: string[];
}

export interface DiagramArrow {
  from: string;
  to: string;
  label: string | null;
  reversed: boolean;
  points: { x: number; y: number }[];
  labelAt: { x: number; y: number } | null;
}

export interface DiagramLayout {
  boxes: DiagramBox[];
  arrows: DiagramArrow[];
  width: number;
  height: number;
  layers: number;
  /** Item keys per layer in their final order (placeholders as "edge:<index>:<layer>"). */
  order: string[][];
}

export function layoutDiagram(diagram: Diagram): DiagramLayout {
  const down = diagram.direction !== 'right';
  const reversed = reversedEdges(diagram);
  const layerOf = layersOf(diagram, reversed);
  const sizes = new Map(diagram.nodes.map((n) => [n.id, boxSize(n.label, n.note)]));
  const layerCount = Math.max(0, ...layerOf.values()) + 1;

  const items = new Map<string, Item>();
  const layers: string[][] = Array.from({ length: layerCount }, () => []);
  for (const n of diagram.nodes) {
    const s = sizes.get(n.id)!;
    const item = {
      key: n.id,
      node: n.id,
      layer: layerOf.get(n.id)!,
      across: down ? s.width : s.height,
      along: down ? s.height : s.width,
      pos: 0,
    };
    items.set(n.id, item);
    layers[item.layer].push(n.id);
  }
  // Each edge as a chain of items from its upper end to its lower end.
  const chains = diagram.edges.map((e, k) => {
    const [upper, lower] = reversed.has(k) ? [e.to, e.from] : [e.from, e.to];
    const chain = [upper];
    for (let l = layerOf.get(upper)! + 1; l < layerOf.get(lower)!; l++) {
      const key = `edge:${k}:${l}`;
      items.set(key, { key, node: null, layer: l, across: placeholderSize, along: 0, pos: 0 });
      layers[l].push(key);
      chain.push(key);
    }
    chain.push(lower);
    return chain;
  });
  const up = new Map<string, string[]>();
  const below = new Map<string, string[]>();
  for (const key of items.keys()) {
    up.set(key, []);
    below.set(key, []);
  }
  for (const chain of chains)
    for (let i = 0; i + 1 < chain.length; i++) {
      below.get(chain[i])!.push(chain[i + 1]);
      up.get(chain[i + 1])!.push(chain[i]);
    }

  const index = new Map<string, number>();
  const reindex = () => layers.forEach((l) => l.forEach((k, i) => index.set(k, i)));
  reindex();
  const orderBy = (layer: string[], neighbours: Map<string, string[]>) => {
    const key = (k: string) => {
      const ns = neighbours.get(k)!;
      return ns.length ? ns.reduce((s, n) => s + index.get(n)!, 0) / ns.length : index.get(k)!;
    };
    const keyed = layer.map((k, i) => ({ k, i, v: key(k) }));
    keyed.sort((a, b) => a.v - b.v || a.i - b.i);
    layer.splice(0, layer.length, ...keyed.map((x) => x.k));
    layer.forEach((k, i) => index.set(k, i));
  };
  for (let pass = 0; pass < 4; pass++) {
    for (let l = 1; l < layerCount; l++) orderBy(layers[l], up);
    for (let l = layerCount - 2; l >= 0; l--) orderBy(layers[l], below);
  }

  const gapsOf = (layer: string[]) =>
    layer.slice(1).map((k, i) => {
      const a = items.get(layer[i])!;
      const b = items.get(k)!;
      return (a.across + b.across) / 2 + 28 + (a.node === null || b.node === null ? 14 : 0);
    });
  for (const layer of layers) {
    const gaps = gapsOf(layer);
    const total = gaps.reduce((s, g) => s + g, 0);
    let at = -total / 2;
    layer.forEach((k, i) => {
      items.get(k)!.pos = at;
      at += gaps[i] ?? 0;
    });
  }
  for (let round = 0; round < 8; round++)
    for (const layer of layers) {
      const wanted = layer.map((k) => {
        const ns = [...up.get(k)!, ...below.get(k)!];
        return ns.length ? ns.reduce((s, n) => s + items.get(n)!.pos, 0) / ns.length : items.get(k)!.pos;
      });
      fitInOrder(wanted, gapsOf(layer)).forEach((p, i) => (items.get(layer[i])!.pos = p));
    }

  // Along the direction: layers as thick as their thickest box, with gaps between them.
  const gap = down ? 56 : diagram.edges.some((e) => e.label) ? 128 : 64;
  const thickness = layers.map((l) => Math.max(0, ...l.map((k) => items.get(k)!.along)));
  const layerStart: number[] = [];
  let along = 20;
  for (let l = 0; l < layerCount; l++) {
    layerStart.push(along);
    along += thickness[l] + gap;
  }
  const extentAlong = along - gap + 20;
  const all = [...items.values()];
  const minAcross = Math.min(...all.map((i) => i.pos - i.across / 2));
  const maxAcross = Math.max(...all.map((i) => i.pos + i.across / 2));
  const shift = 20 - minAcross;
  const extentAcross = maxAcross - minAcross + 40;
  // The centre of an item's slot along its layer.
  const centreAlong = (item: Item) => layerStart[item.layer] + thickness[item.layer] / 2;
  const point = (acrossAt: number, alongAt: number) =>
    down ? { x: acrossAt, y: alongAt } : { x: alongAt, y: acrossAt };

  const boxes: DiagramBox[] = diagram.nodes.map((n) => {
    const item = items.get(n.id)!;
    const s = sizes.get(n.id)!;
    const c = point(item.pos + shift, centreAlong(item));
    return {
      id: n.id,
      label: n.label,
      note: n.note,
      role: n.role,
      layer: item.layer,
      x: c.x - s.width / 2,
      y: c.y - s.height / 2,
      width: s.width,
      height: s.height,
      labelLines: s.labelLines,
      noteLines: s.noteLines,
    };
  });

  // Ports: spread along the facing side, 12 pixels clear of each end, ordered by the other end.
  const portOf = new Map<string, number>();
  const placePorts = (key: string, side: 'out' | 'in', links: { edge: number; other: string }[]) => {
    const item = items.get(key)!;
    const sorted = [...links].sort((a, b) => items.get(a.other)!.pos - items.get(b.other)!.pos);
    const span = item.node === null ? 0 : item.across - 24;
    sorted.forEach((link, j) => {
      const at = item.node === null ? item.pos : item.pos - span / 2 + (span * (j + 1)) / (sorted.length + 1);
      portOf.set(`${link.edge}:${side}:${key}`, at + shift);
    });
  };
  for (const key of items.keys()) {
    const outs: { edge: number; other: string }[] = [];
    const ins: { edge: number; other: string }[] = [];
    chains.forEach((chain, k) => {
      const i = chain.indexOf(key);
      if (i >= 0 && i + 1 < chain.length) outs.push({ edge: k, other: chain[i + 1] });
      if (i > 0) ins.push({ edge: k, other: chain[i - 1] });
    });
    placePorts(key, 'out', outs);
    placePorts(key, 'in', ins);
  }
  // Lanes: the turns of the edges crossing one gap, at most 5 pixels apart, centred in the gap.
  const lanes = new Map<string, number>();
  for (let l = 0; l + 1 < layerCount; l++) {
    const crossing: number[] = [];
    chains.forEach((chain, k) => {
      if (
        chain.some((key) => items.get(key)!.layer === l) &&
        chain.some((key) => items.get(key)!.layer === l + 1)
      )
        crossing.push(k);
    });
    const start = layerStart[l] + thickness[l];
    const spacing = Math.min(5, gap / (crossing.length + 1));
    const middle = start + gap / 2;
    crossing.forEach((k, j) => lanes.set(`${k}:${l}`, middle + (j - (crossing.length - 1) / 2) * spacing));
  }

  const arrows: DiagramArrow[] = diagram.edges.map((e, k) => {
    const chain = chains[k];
    const pts: { x: number; y: number }[] = [];
    for (let i = 0; i + 1 < chain.length; i++) {
      const a = items.get(chain[i])!;
      const b = items.get(chain[i + 1])!;
      const from = portOf.get(`${k}:out:${chain[i]}`)!;
      const to = portOf.get(`${k}:in:${chain[i + 1]}`)!;
      const leave = centreAlong(a) + a.along / 2;
      const enter = centreAlong(b) - b.along / 2;
      const lane = lanes.get(`${k}:${a.layer}`)!;
      if (i === 0) pts.push(point(from, leave));
      else pts.push(point(from, centreAlong(a) - a.along / 2), point(from, leave));
      pts.push(point(from, lane), point(to, lane), point(to, enter));
    }
    const clean = pts.filter((p, i) => i === 0 || p.x !== pts[i - 1].x || p.y !== pts[i - 1].y);
    const points = reversed.has(k) ? clean.reverse() : clean;
    const mid = Math.floor((points.length - 1) / 2);
    const labelAt =
      e.label && points.length > 1
        ? { x: (points[mid].x + points[mid + 1].x) / 2, y: (points[mid].y + points[mid + 1].y) / 2 }
        : null;
    return {
      from: e.from,
      to: e.to,
      label: e.label ? e.label.slice(0, 18) : null,
      reversed: reversed.has(k),
      points,
      labelAt,
    };
  });

  const size = down
    ? { width: extentAcross, height: extentAlong }
    : { width: extentAlong, height: extentAcross };
  return { boxes, arrows, ...size, layers: layerCount, order: layers.map((l) => [...l]) };
}

/** How far the drawing is scaled to fit: never up, never below the floor of its layout. */
export const diagramScale = (drawing: number, container: number | null, compact: boolean) =>
  container === null ? 1 : Math.min(1, Math.max(compact ? 0.55 : 0.75, container / drawing));

/** One of five tones from the first layer to the last. */
export const layerTone = (layer: number, layers: number) =>
  layers <= 1 ? 0 : Math.round((layer / (layers - 1)) * 4);

export function diagramLabel(diagram: Diagram): string {
  const n = diagram.nodes.length;
  const m = diagram.edges.length;
  return `Diagram: ${diagram.title}. ${n} box${n === 1 ? '' : 'es'} and ${m} arrow${m === 1 ? '' : 's'}, running ${diagram.direction === 'right' ? 'left to right' : 'top to bottom'}.`;
}

/** Names joined with ", " and a final " and ". */
export function joinNames(names: readonly string[]): string {
  return names.length <= 1
    ? (names[0] ?? '')
    : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}
