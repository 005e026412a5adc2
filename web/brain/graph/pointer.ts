// The graph's pointer and wheel handling as pure steps: each takes the state and the event's
// canvas position and answers the next state and what the page must do.
import { nodeRadius, type GraphNode } from './model';
import type { View } from './layout';

export const zoomStep = 1.12;
export const zoomRange = { min: 0.25, max: 4 } as const;
const hitSlack = 5;
const clickTravel = 3;

export type Press =
  | { kind: 'node'; id: string; lastX: number; lastY: number; travel: number }
  | { kind: 'pan'; lastX: number; lastY: number; travel: number };

export interface PointerState {
  view: View;
  press: Press | null;
  /** Set once the student zooms or pans, which stops the automatic fit. */
  steered: boolean;
}

export type PointerEffect =
  | { kind: 'none' }
  | { kind: 'pin'; id: string; x: number; y: number }
  | { kind: 'drag'; id: string; x: number; y: number }
  | { kind: 'release'; id: string }
  | { kind: 'open'; id: string }
  | { kind: 'view' };

export const toGraph = (view: View, px: number, py: number) => ({
  x: (px - view.x) / view.k,
  y: (py - view.y) / view.k,
});

/** The nearest node whose centre lies within its on-screen radius + 5 of the pointer. */
export function nodeAt(nodes: readonly GraphNode[], view: View, px: number, py: number): GraphNode | null {
  let best: GraphNode | null = null;
  let bestDistance = Infinity;
  for (const n of nodes) {
    const sx = (n.x ?? 0) * view.k + view.x;
    const sy = (n.y ?? 0) * view.k + view.y;
    const d = Math.hypot(sx - px, sy - py);
    if (d <= nodeRadius(n.degree) + hitSlack && d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

export function pointerDown(
  state: PointerState,
  hit: GraphNode | null,
  px: number,
  py: number,
): [PointerState, PointerEffect] {
  if (hit) {
    const p = toGraph(state.view, px, py);
    return [
      { ...state, press: { kind: 'node', id: hit.id, lastX: px, lastY: py, travel: 0 } },
      { kind: 'pin', id: hit.id, x: p.x, y: p.y },
    ];
  }
  return [{ ...state, press: { kind: 'pan', lastX: px, lastY: py, travel: 0 } }, { kind: 'none' }];
}

export function pointerMove(state: PointerState, px: number, py: number): [PointerState, PointerEffect] {
  const press = state.press;
  if (!press) return [state, { kind: 'none' }];
  const dx = px - press.lastX;
  const dy = py - press.lastY;
  const moved = { ...press, lastX: px, lastY: py, travel: press.travel + Math.hypot(dx, dy) };
  if (press.kind === 'node') {
    const p = toGraph(state.view, px, py);
    return [
      { ...state, press: moved },
      { kind: 'drag', id: press.id, x: p.x, y: p.y },
    ];
  }
  const view = { ...state.view, x: state.view.x + dx, y: state.view.y + dy };
  return [{ view, press: moved, steered: true }, { kind: 'view' }];
}

export function pointerUp(state: PointerState): [PointerState, PointerEffect] {
  const press = state.press;
  const next = { ...state, press: null };
  if (!press || press.kind === 'pan') return [next, { kind: 'none' }];
  if (press.travel < clickTravel) return [next, { kind: 'open', id: press.id }];
  return [next, { kind: 'release', id: press.id }];
}

/** One wheel step zooms by 1.12 around the pointer, in when scrolling up. */
export function wheel(state: PointerState, px: number, py: number, deltaY: number): PointerState {
  if (deltaY === 0) return state;
  const { view } = state;
  const factor = deltaY < 0 ? zoomStep : 1 / zoomStep;
  const k = Math.min(zoomRange.max, Math.max(zoomRange.min, view.k * factor));
  const at = toGraph(view, px, py);
  return { ...state, steered: true, view: { k, x: px - at.x * k, y: py - at.y * k } };
}
