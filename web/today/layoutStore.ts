// Today's layout: the order and hidden state of its sections, kept across launches. The last hide
// (for Undo) and the screen-reader status live only in memory. A damaged record reads as the default.

import { createStore, followStorageKey, useStore } from '../lib/store';
import { readJson, writeJson } from '../study/data/studyStorage';
import { defaultLayout, hideSection, isDefaultLayout, moveSection, moveStatus, type Layout } from './today';

export const todayLayoutKey = 'lumora-today-layout';

export interface TodayLayoutState {
  /** The stored arrangement; ids of sections that are not there now are dropped when it is fitted. */
  layout: Layout;
  lastHidden: string | null;
  status: string;
}

const distinctStrings = (v: unknown): string[] =>
  Array.isArray(v) ? [...new Set(v.filter((x): x is string => typeof x === 'string' && x !== ''))] : [];

/** Reads a stored record; anything but {order: [...], hidden: [...]} is the default (empty). */
export function cleanLayout(raw: unknown): Layout {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return { order: [], hidden: [] };
  const r = raw as Record<string, unknown>;
  if (!Array.isArray(r.order) || !Array.isArray(r.hidden)) return { order: [], hidden: [] };
  return { order: distinctStrings(r.order), hidden: distinctStrings(r.hidden) };
}

/**
 * Fits a stored arrangement to the sections there are now (`ids` in their default order): stored
 * ones keep their places, a section new since then goes in after the one before it by default.
 */
export function fitLayout(stored: Layout, ids: readonly string[]): Layout {
  const order = stored.order.filter((id) => ids.includes(id));
  ids.forEach((id, k) => {
    if (order.includes(id)) return;
    const before = ids
      .slice(0, k)
      .reverse()
      .find((p) => order.includes(p));
    order.splice(before === undefined ? 0 : order.indexOf(before) + 1, 0, id);
  });
  return { order, hidden: stored.hidden.filter((id) => ids.includes(id)) };
}

export const isCustomisedLayout = (stored: Layout, ids: readonly string[]): boolean =>
  !isDefaultLayout(fitLayout(stored, ids), ids);

const layoutState = createStore<TodayLayoutState>(() => ({
  layout: cleanLayout(readJson(todayLayoutKey)),
  lastHidden: null,
  status: '',
}));

const current = layoutState.get;

function set(next: Partial<TodayLayoutState>, write: boolean): void {
  const state = { ...current(), ...next };
  if (write) writeJson(todayLayoutKey, state.layout);
  layoutState.set(state);
}

// Another window's arrangement is read again from storage when this one next looks.
followStorageKey(todayLayoutKey, () => layoutState.reset());

export const todayLayout = {
  read: current,
  subscribe: layoutState.subscribe,
  /** Moves a section one step among the visible ones. */
  move(ids: readonly string[], id: string, by: -1 | 1, name: string): void {
    const fitted = fitLayout(current().layout, ids);
    const moved = moveSection(fitted, id, by);
    if (moved === fitted) return;
    set({ layout: moved, status: moveStatus(moved, id, name) }, true);
  },
  hide(ids: readonly string[], id: string, name: string): void {
    const fitted = fitLayout(current().layout, ids);
    if (!fitted.order.includes(id) || fitted.hidden.includes(id)) return;
    set({ layout: hideSection(fitted, id, true), lastHidden: id, status: `${name} hidden` }, true);
  },
  show(ids: readonly string[], id: string, name: string): void {
    const fitted = fitLayout(current().layout, ids);
    if (!fitted.hidden.includes(id)) return;
    const lastHidden = current().lastHidden === id ? null : current().lastHidden;
    set({ layout: hideSection(fitted, id, false), lastHidden, status: `${name} shown` }, true);
  },
  /** Shows the section hidden last again. */
  undo(ids: readonly string[], name: (id: string) => string): void {
    const id = current().lastHidden;
    if (id === null) return;
    const fitted = fitLayout(current().layout, ids);
    set({ layout: hideSection(fitted, id, false), lastHidden: null, status: `${name(id)} shown` }, true);
  },
  dismissUndo(): void {
    if (current().lastHidden !== null) set({ lastHidden: null }, false);
  },
  reset(ids: readonly string[]): void {
    set({ layout: defaultLayout(ids), lastHidden: null, status: '' }, true);
  },
};

export function useTodayLayout(): TodayLayoutState {
  return useStore(layoutState);
}

export function resetTodayLayoutForTests(): void {
  layoutState.reset();
}
