import { describe, expect, it } from 'vitest';
import type { Chart, Diagram } from '../shapes';
import {
  axisSteps,
  barGroup,
  chartLabel,
  chartWidth,
  labelStride,
  layoutChart,
  nearestDot,
  plotArea,
  tickLabel,
  valueText,
} from './chartLayout';
import {
  boxSize,
  diagramLabel,
  diagramScale,
  fitInOrder,
  joinNames,
  layersOf,
  layoutDiagram,
  reversedEdges,
  wrapText,
} from './diagramLayout';

describe('chart axes', () => {
  it.each([
    [0, 72, 5, 20, [0, 20, 40, 60, 80]],
    [5, 5, 5, 0.2, [4.4, 4.6, 4.8, 5, 5.2, 5.4, 5.6]],
    [0, 0, 5, 0.5, [-1, -0.5, 0, 0.5, 1]],
    [-3, 7, 5, 2, [-4, -2, 0, 2, 4, 6, 8]],
    [0, 1, 5, 0.2, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    [1, 110, 6, 20, [0, 20, 40, 60, 80, 100, 120]],
  ])('from %d to %d in %d steps: step %d', (low, high, count, step, ticks) => {
    const axis = axisSteps(low, high, count);
    expect(axis.step).toBeCloseTo(step, 10);
    expect(axis.ticks).toEqual(ticks);
    expect([axis.min, axis.max]).toEqual([ticks[0], ticks[ticks.length - 1]]);
  });

  it.each([
    [120000, 20000, '120K'],
    [1250000, 250000, '1.3M'],
    [-150000, 50000, '-150K'],
    [20, 20, '20'],
    [0.5, 0.5, '0.5'],
    [0.25, 0.05, '0.25'],
    [3, 0.0000001, '3.000000'],
  ])('labels the tick %d on a step of %d as %s', (value, step, label) => {
    expect(tickLabel(value, step)).toBe(label);
  });

  it.each([
    [72, '%', '72%'],
    [-5, 'A$', '-A$5'],
    [3, '$', '$3'],
    [1.23456789, 'kg', '1.23457 kg'],
    [1234567, undefined, '1234570'],
  ])('writes %d with the unit %s as %s', (value, unit, text) => {
    expect(valueText(value, unit)).toBe(text);
  });

  it('takes its width from the container within 300 to 760, 520 until measured', () => {
    expect([chartWidth(null), chartWidth(100), chartWidth(640), chartWidth(2000)]).toEqual([
      520, 300, 640, 760,
    ]);
  });

  it('places the plot area by the longest y label', () => {
    expect(plotArea(520, 280, ['0', '20', '100'])).toEqual({ left: 33, top: 24, right: 506, bottom: 240 });
    expect(plotArea(300, 280, ['1000000000000000000000000000000000'])).toMatchObject({
      left: 250,
      right: 310,
    });
  });

  it('shows every k-th category label and sizes bar groups', () => {
    expect(labelStride(14, 40)).toBe(3);
    expect(labelStride(30, 40)).toBe(3);
    expect(labelStride(3, 60)).toBe(1);
    expect(barGroup(100, 2)).toEqual({ group: 72, bar: 34.5 });
    expect(barGroup(200, 2)).toEqual({ group: 115, bar: 56 });
  });
});

const marks: Chart = {
  type: 'bar',
  title: 'Marks so far',
  x: { label: 'Assessment' },
  y: { label: 'Mark', unit: '%' },
  series: [
    {
      name: 'Mine',
      points: [
        { x: 'Essay', y: 72 },
        { x: 'Quiz', y: 64 },
      ],
    },
    {
      name: 'Class',
      points: [
        { x: 'Essay', y: 68 },
        { x: 'Quiz', y: 70 },
      ],
    },
  ],
};

describe('chart layout', () => {
  it('draws bars from zero in groups per category', () => {
    const l = layoutChart(marks, 520);
    expect(l.y.ticks).toEqual([0, 20, 40, 60, 80]);
    expect(l.area).toEqual({ left: 26, top: 24, right: 506, bottom: 240 });
    expect(l.bars).toHaveLength(4);
    const slot = (506 - 26) / 2;
    const first = l.bars[0];
    expect(first.width).toBe(56);
    expect(first.x).toBeCloseTo(26 + slot / 2 - 115 / 2);
    expect(first.y + first.height).toBeCloseTo(240);
    expect(first.height).toBeCloseTo((72 / 80) * 216);
    expect(l.bars[2].x).toBeCloseTo(first.x + 59);
  });

  it('draws a hidden series nowhere and keeps 0 in a bar range of one value', () => {
    const l = layoutChart({ ...marks, series: [{ name: 'Zero', points: [{ x: 'A', y: 0 }] }] }, 520);
    expect(l.y.ticks).toEqual([0, 0.2, 0.4, 0.6, 0.8, 1]);
    expect(layoutChart(marks, 520, new Set(['Class'])).bars).toHaveLength(2);
  });

  it('draws lines in x order, dashed by series, filled under a single series', () => {
    const line: Chart = {
      type: 'line',
      title: 'Hours',
      x: { label: 'Week' },
      y: { label: 'Hours' },
      series: [
        {
          name: 'A',
          points: [
            { x: 3, y: 2 },
            { x: 1, y: 4 },
            { x: 2, y: 3 },
          ],
        },
        {
          name: 'B',
          points: [
            { x: 1, y: 1 },
            { x: 3, y: 5 },
          ],
        },
      ],
    };
    const l = layoutChart(line, 520);
    expect(l.x?.ticks).toEqual([1, 1.5, 2, 2.5, 3]);
    expect(l.lines.map((s) => s.dash)).toEqual(['', '6 3']);
    expect(l.lines[0].dots.map((d) => d.key)).toEqual([1, 2, 3]);
    expect(l.lines[0].area).toBeNull();
    expect(layoutChart(line, 520, new Set(['B'])).lines[0].area).toMatch(/Z$/);
  });

  it('finds the nearest scatter dot within 34 pixels', () => {
    const dots = [
      { x: 10, y: 10 },
      { x: 50, y: 10 },
    ];
    expect(nearestDot(dots, 45, 12)).toBe(dots[1]);
    expect(nearestDot(dots, 200, 200)).toBeNull();
  });

  it('names itself for screen readers', () => {
    expect(chartLabel(marks)).toBe('Bar chart: Marks so far. Mark by Assessment, 2 series and 4 points.');
  });
});

const diagram = (edges: [string, string][], nodes = ['a', 'b', 'c', 'd']): Diagram => ({
  title: 'Flow',
  direction: 'down',
  nodes: nodes.map((id) => ({ id, label: id.toUpperCase(), note: null })),
  edges: edges.map(([from, to]) => ({ from, to, label: null })),
});

describe('diagram layout', () => {
  it.each([
    ['a short label', 'Bill drafted', null, ['Bill drafted'], 42],
    [
      'a wrapped label',
      'The bill is debated in both houses',
      null,
      ['The bill is debated', 'in both houses'],
      60,
    ],
    [
      'a label cut after three lines',
      'one two three four five six seven eight nine ten eleven twelve thirteen',
      null,
      ['one two three four', 'five six seven', 'eight nine ten ele…'],
      78,
    ],
    [
      'a word longer than the line',
      'Antidisestablishmentarianism',
      null,
      ['Antidisestablishmen', 'tarianism'],
      60,
    ],
    ['a note', 'Debated', 'In both houses of parliament', ['Debated'], 12 + 18 + 4 + 30 + 12],
  ])('sizes %s', (_what, label, note, lines, height) => {
    const s = boxSize(label, note);
    expect(s.labelLines).toEqual(lines);
    expect(s.height).toBe(height);
    expect(s.width).toBe(168);
  });

  it('cuts a note at two lines of 22', () => {
    expect(wrapText('a fairly long note that goes on and on for a while', 22, 2)).toEqual([
      'a fairly long note',
      'that goes on and on f…',
    ]);
  });

  it('lays a two-node cycle out without looping, the second edge drawn back up', () => {
    const d = diagram(
      [
        ['a', 'b'],
        ['b', 'a'],
      ],
      ['a', 'b'],
    );
    expect([...reversedEdges(d)]).toEqual([1]);
    const l = layoutDiagram(d);
    expect(l.layers).toBe(2);
    const [a, b] = l.boxes;
    expect(b.y).toBeGreaterThan(a.y);
    const back = l.arrows[1];
    expect(back.reversed).toBe(true);
    expect(back.points[0].y).toBe(b.y);
    expect(back.points[back.points.length - 1].y).toBe(a.y + a.height);
    expect(l.arrows[0].points[0].y).toBe(a.y + a.height);
  });

  it('puts each node at the end of its longest path and gives long edges placeholders', () => {
    const d = diagram([
      ['a', 'b'],
      ['b', 'c'],
      ['a', 'c'],
      ['c', 'd'],
    ]);
    expect(Object.fromEntries(layersOf(d, reversedEdges(d)))).toEqual({ a: 0, b: 1, c: 2, d: 3 });
    const l = layoutDiagram(d);
    expect(l.order[1].sort()).toEqual(['b', 'edge:2:1']);
    // 56-pixel gaps and 42-pixel boxes from 20: layers at 20, 118, 216, 314.
    expect(l.boxes.map((b) => b.y)).toEqual([20, 118, 216, 314]);
    expect(l.height).toBe(314 + 42 + 20);
    for (const arrow of l.arrows)
      for (let i = 1; i < arrow.points.length; i++) {
        const [p, q] = [arrow.points[i - 1], arrow.points[i]];
        expect(p.x === q.x || p.y === q.y).toBe(true);
      }
  });

  it('orders a layer to follow its upper neighbours', () => {
    const d = diagram([
      ['a', 'd'],
      ['b', 'c'],
    ]);
    const l = layoutDiagram(d);
    expect(l.order).toEqual([
      ['a', 'b'],
      ['d', 'c'],
    ]);
  });

  it('uses wider gaps for labelled edges running right', () => {
    const d = { ...diagram([['a', 'b']], ['a', 'b']), direction: 'right' as const };
    expect(layoutDiagram(d).boxes.map((b) => b.x)).toEqual([20, 20 + 168 + 64]);
    d.edges[0].label = 'tabled';
    expect(layoutDiagram(d).boxes.map((b) => b.x)).toEqual([20, 20 + 168 + 128]);
  });

  it('fits positions by least squares under order and spacing', () => {
    expect(fitInOrder([0, 0], [100])).toEqual([-50, 50]);
    expect(fitInOrder([0, 300], [100])).toEqual([0, 300]);
    expect(fitInOrder([10, 0, 50], [10, 10])).toEqual([0, 10, 50]);
  });

  it('scales down only, to its floor', () => {
    expect([
      diagramScale(1000, 2000, false),
      diagramScale(1000, 800, false),
      diagramScale(1000, 100, false),
      diagramScale(1000, 100, true),
    ]).toEqual([1, 0.8, 0.75, 0.55]);
  });

  it('names itself and joins names', () => {
    expect(diagramLabel(diagram([['a', 'b']]))).toBe(
      'Diagram: Flow. 4 boxes and 1 arrow, running top to bottom.',
    );
    expect([joinNames(['A']), joinNames(['A', 'B']), joinNames(['A', 'B', 'C'])]).toEqual([
      'A',
      'A and B',
      'A, B and C',
    ]);
  });
});
