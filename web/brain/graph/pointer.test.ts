import { describe, expect, it } from 'vitest';
import type { GraphNode } from './model';
import { nodeAt, pointerDown, pointerMove, pointerUp, wheel, type PointerState } from './pointer';

const node = (id: string, x: number, y: number, degree = 0): GraphNode => ({
  id,
  title: id,
  group: '',
  degree,
  x,
  y,
});
const start = (k = 1): PointerState => ({ view: { x: 0, y: 0, k }, press: null, steered: false });

function gesture(state: PointerState, hit: GraphNode | null, moves: [number, number][]) {
  let s = pointerDown(state, hit, 100, 100)[0];
  const effects = [];
  for (const [x, y] of moves) {
    const [next, effect] = pointerMove(s, x, y);
    s = next;
    effects.push(effect);
  }
  const [end, last] = pointerUp(s);
  return { end, effects, last };
}

describe('pointer handling', () => {
  it('finds the nearest node within its radius + 5, on screen', () => {
    const nodes = [node('a', 100, 100), node('b', 110, 100)];
    expect(nodeAt(nodes, start().view, 104, 100)?.id).toBe('a');
    expect(nodeAt(nodes, start().view, 107, 100)?.id).toBe('b');
    expect(nodeAt(nodes, start().view, 100, 108)?.id).toBe('a');
    expect(nodeAt(nodes, start().view, 100, 108.5)).toBeNull();
    // At zoom 2 the node sits at (200, 200) on screen, its radius unchanged.
    expect(nodeAt([node('a', 100, 100)], start(2).view, 205, 200)?.id).toBe('a');
    expect(nodeAt([node('a', 100, 100)], start(2).view, 110, 100)).toBeNull();
  });

  it.each([
    { name: 'a press and release in place opens the note', moves: [], last: 'open' },
    {
      name: 'a 2-pixel drag still opens the note',
      moves: [
        [101, 100],
        [102, 100],
      ],
      last: 'open',
    },
    {
      name: 'a 10-pixel drag moves it without opening',
      moves: [
        [105, 100],
        [110, 100],
      ],
      last: 'release',
    },
    {
      name: 'wobbling back to the start counts every pixel',
      moves: [
        [102, 100],
        [100, 100],
      ],
      last: 'release',
    },
  ] as { name: string; moves: [number, number][]; last: string }[])('$name', ({ moves, last }) => {
    const r = gesture(start(), node('a', 100, 100), moves);
    expect(r.last).toEqual({ kind: last, id: 'a' });
    expect(r.effects.every((e) => e.kind === 'drag' && e.id === 'a')).toBe(true);
    expect(r.end.press).toBeNull();
    expect(r.end.steered).toBe(false);
  });

  it('drags the node to the pointer in graph units', () => {
    const s = { ...start(2), view: { x: 10, y: 20, k: 2 } };
    const [pressed, pin] = pointerDown(s, node('a', 45, 40), 100, 100);
    expect(pin).toEqual({ kind: 'pin', id: 'a', x: 45, y: 40 });
    expect(pointerMove(pressed, 130, 60)[1]).toEqual({ kind: 'drag', id: 'a', x: 60, y: 20 });
  });

  it('pans on empty space and stops the automatic fit', () => {
    const r = gesture(start(), null, [
      [110, 105],
      [130, 90],
    ]);
    expect(r.end.view).toEqual({ x: 30, y: -10, k: 1 });
    expect(r.end.steered).toBe(true);
    expect(r.last).toEqual({ kind: 'none' });
  });

  it('ignores moves without a press', () => {
    expect(pointerMove(start(), 5, 5)).toEqual([start(), { kind: 'none' }]);
  });
});

describe('wheel zoom', () => {
  it('zooms in by 1.12 when scrolling up, keeping the point under the pointer', () => {
    const s = wheel({ ...start(), view: { x: 40, y: 30, k: 1 } }, 200, 100, -100);
    expect(s.view.k).toBeCloseTo(1.12);
    expect((200 - s.view.x) / s.view.k).toBeCloseTo(160);
    expect((100 - s.view.y) / s.view.k).toBeCloseTo(70);
    expect(s.steered).toBe(true);
  });

  it('zooms out when scrolling down, within 0.25 … 4', () => {
    expect(wheel(start(), 0, 0, 3).view.k).toBeCloseTo(1 / 1.12);
    let s = start();
    for (let i = 0; i < 40; i++) s = wheel(s, 50, 50, -1);
    expect(s.view.k).toBe(4);
    for (let i = 0; i < 80; i++) s = wheel(s, 50, 50, 1);
    expect(s.view.k).toBe(0.25);
  });
});
