// Today's layout editor: the stored arrangement of cards and tiles, shared by every Today page,
// with the last message for screen readers and the undo offer after a hide. The layout is kept in
// local storage and, in the desktop app, in `dashboard.json`, saved after each change; a storage
// failure only leaves the other copy and the layout in memory working.
import { useMemo } from 'react';
import { isDesktopApp } from '../bridge';
import { load, type Store } from '../bridge/store';
import { createStore, followStorageKey, useStore } from '../lib/store';
import { readLocal, writeLocal } from '../lib/storage';
import {
  emptyLayout,
  isDefaultList,
  mergeEntries,
  moveEntry,
  readLayout,
  type LayoutEntry,
  type LayoutSection,
  type TodayLayout,
} from './layoutModel';

export const todayLayoutKey = 'lumora-today-layout';
export const dashboardFile = 'dashboard.json';
export const dashboardLayoutKey = 'today-layout';

export interface UndoOffer {
  section: LayoutSection;
  id: string;
  name: string;
}

export interface LayoutEditorState {
  layout: TodayLayout;
  ready: boolean;
  message: string;
  undo: UndoOffer | null;
}

const readLocalLayout = () => readLayout(readLocal(todayLayoutKey)) ?? emptyLayout();

let loading: Promise<void> | null = null;
// One handle for the page's life, so a change reaches the file in two calls, in the order made.
let file: Promise<Store> | null = null;
const dashboard = () => (file ??= load(dashboardFile));

/**
 * A local copy the file has not taken yet (the window went away mid-save) is marked `unsaved`;
 * readers of the record ignore the mark.
 */
const localIsAhead = () => {
  try {
    return (
      (JSON.parse(readLocal(todayLayoutKey) ?? 'null') as { unsaved?: unknown } | null)?.unsaved === true
    );
  } catch {
    return false;
  }
};

/**
 * In the desktop app the file's copy wins over the local one once it has been read, unless the
 * local one holds a change the file never got, which is then saved to it.
 */
function loadFromFile(): void {
  if (loading) return;
  loading = (async () => {
    let stored: TodayLayout | null = null;
    const ahead = localIsAhead();
    try {
      if (!ahead) stored = readLayout(await (await dashboard()).get(dashboardLayoutKey));
    } catch {
      file = null;
      // unreadable: the local copy stands
    }
    editor.set((s) => ({ ...s, layout: stored ?? s.layout, ready: true }));
    if (ahead) writeFile(editor.get().layout);
  })();
}

const editor = createStore<LayoutEditorState>(
  () => {
    const desktop = isDesktopApp();
    if (desktop) queueMicrotask(loadFromFile);
    return { layout: readLocalLayout(), ready: !desktop, message: '', undo: null };
  },
  {
    follow: () =>
      followStorageKey(todayLayoutKey, () => editor.set((s) => ({ ...s, layout: readLocalLayout() }))),
  },
);

let writes: Promise<void> = Promise.resolve();

function writeFile(layout: TodayLayout): void {
  const done = dashboard().then(async (store) => {
    await store.set(dashboardLayoutKey, layout);
    await store.save();
    // Saved: the local copy, when it is still this layout, is no longer ahead of the file.
    if (editor.get().layout === layout) writeLocal(todayLayoutKey, JSON.stringify(layout));
  });
  // The local copy keeps the layout when the file cannot.
  writes = Promise.all([writes, done.catch(() => {})]).then(() => {});
}

function commit(layout: TodayLayout, message: string, undo: UndoOffer | null): void {
  const desktop = isDesktopApp();
  writeLocal(todayLayoutKey, JSON.stringify(desktop ? { ...layout, unsaved: true } : layout));
  editor.set((s) => ({ ...s, layout, message, undo }));
  if (desktop) writeFile(layout);
}

export interface LayoutItem {
  id: string;
  name: string;
}

export interface LayoutRow extends LayoutItem {
  hidden: boolean;
}

export interface TodayLayoutEditor {
  ready: boolean;
  cards: LayoutRow[];
  tiles: LayoutRow[];
  message: string;
  undo: UndoOffer | null;
  customised: boolean;
  move(section: LayoutSection, id: string, index: number, scope: 'all' | 'visible'): void;
  moveBy(section: LayoutSection, id: string, delta: number, scope: 'all' | 'visible'): void;
  setHidden(section: LayoutSection, id: string, hidden: boolean): void;
  undoHide(): void;
  dismissUndo(): void;
  reset(): void;
}

/** The editor over the items there are now, each list in its default order. */
export function layoutEditor(
  state: LayoutEditorState,
  existing: Record<LayoutSection, readonly LayoutItem[]>,
): TodayLayoutEditor {
  const ids = (section: LayoutSection) => existing[section].map((i) => i.id);
  const merged = {
    cards: mergeEntries(state.layout.cards, ids('cards')),
    tiles: mergeEntries(state.layout.tiles, ids('tiles')),
  };
  const nameOf = (section: LayoutSection, id: string) =>
    existing[section].find((i) => i.id === id)?.name ?? id;
  const rows = (section: LayoutSection): LayoutRow[] =>
    merged[section].map((e) => ({ ...e, name: nameOf(section, e.id) }));
  const withList = (section: LayoutSection, list: LayoutEntry[]): TodayLayout => ({
    version: 1,
    cards: section === 'cards' ? list : merged.cards,
    tiles: section === 'tiles' ? list : merged.tiles,
  });

  const move: TodayLayoutEditor['move'] = (section, id, index, scope) => {
    const moved = moveEntry(merged[section], id, index, scope);
    if (!moved) return;
    commit(
      withList(section, moved.list),
      `${nameOf(section, id)} moved to position ${moved.position} of ${moved.count}`,
      null,
    );
  };
  const setHidden: TodayLayoutEditor['setHidden'] = (section, id, hidden) => {
    const list = merged[section];
    const entry = list.find((e) => e.id === id);
    if (!entry || entry.hidden === hidden) return;
    const next = list.map((e) => (e.id === id ? { ...e, hidden } : e));
    const name = nameOf(section, id);
    if (hidden) commit(withList(section, next), `${name} hidden`, { section, id, name });
    else commit(withList(section, next), `${name} shown`, null);
  };

  return {
    ready: state.ready,
    cards: rows('cards'),
    tiles: rows('tiles'),
    message: state.message,
    undo: state.undo,
    customised: !isDefaultList(merged.cards, ids('cards')) || !isDefaultList(merged.tiles, ids('tiles')),
    move,
    moveBy(section, id, delta, scope) {
      const list = scope === 'all' ? merged[section] : merged[section].filter((e) => !e.hidden);
      const at = list.findIndex((e) => e.id === id);
      const to = at + delta;
      if (at < 0 || to < 0 || to >= list.length) return;
      move(section, id, to, scope);
    },
    setHidden,
    undoHide() {
      const offer = state.undo;
      if (!offer) return;
      const list = merged[offer.section].map((e) => (e.id === offer.id ? { ...e, hidden: false } : e));
      commit(withList(offer.section, list), `${offer.name} shown again`, null);
    },
    dismissUndo() {
      if (state.undo) editor.set((s) => ({ ...s, undo: null }));
    },
    reset() {
      if (state.layout.cards.length === 0 && state.layout.tiles.length === 0) return;
      commit(emptyLayout(), 'Layout reset to the default', null);
    },
  };
}

export function useTodayLayoutEditor(
  existing: Record<LayoutSection, readonly LayoutItem[]>,
): TodayLayoutEditor {
  const state = useStore(editor);
  return useMemo(() => layoutEditor(state, existing), [state, existing]);
}

export const readLayoutEditor = () => editor.get();

/** Waits for the layout writes started so far. */
export const layoutWritesSettled = () => writes;

export function resetTodayLayoutForTests(): void {
  loading = null;
  file = null;
  writes = Promise.resolve();
  editor.reset();
}
