import { afterEach, describe, expect, test } from 'vitest';
import { installFakeBridge, uninstallFakeBridges } from '../testing/fakeBridge';
import { installFakeStore } from '../testing/fakeStore';
import { readLayout, tileId, type LayoutSection } from './layoutModel';
import {
  dashboardFile,
  dashboardLayoutKey,
  layoutEditor,
  layoutWritesSettled,
  readLayoutEditor,
  resetTodayLayoutForTests,
  todayLayoutKey,
  type LayoutItem,
} from './layoutStore';

const card = (id: string, name = id.toUpperCase()): LayoutItem => ({ id, name });
const builtIn = [
  card('next-up', 'Next up'),
  card('semester', 'This semester'),
  card('due', 'Due'),
  card('changed', 'What changed'),
];
let existing: Record<LayoutSection, readonly LayoutItem[]> = { cards: builtIn, tiles: [] };

/** The editor as a page sees it now. */
const ed = () => layoutEditor(readLayoutEditor(), existing);
const order = (section: LayoutSection = 'cards') => ed()[section].map((c) => (c.hidden ? `(${c.id})` : c.id));
/** As on the next launch: the module forgets what it held and reads storage again. */
const relaunch = () => resetTodayLayoutForTests();

afterEach(() => {
  existing = { cards: builtIn, tiles: [] };
  resetTodayLayoutForTests();
  uninstallFakeBridges();
  localStorage.clear();
});

describe('stored forms of the Today layout', () => {
  test.each([
    ['no record', null],
    ['not JSON', '{order'],
    ['an array', '["due"]'],
    ['version 2', '{"version":2,"cards":[{"id":"due"}],"tiles":[]}'],
    ['cards not a list', '{"version":1,"cards":{"id":"due"},"tiles":[]}'],
    ['the old form with hidden missing', '{"order":["due"]}'],
  ])('%s reads as the default layout', (_, raw) => {
    if (raw !== null) localStorage.setItem(todayLayoutKey, raw);
    expect(order()).toEqual(['next-up', 'semester', 'due', 'changed']);
    expect(ed().customised).toBe(false);
  });

  test('entries that are not objects, lack an id, repeat one or come after the 64th are skipped', () => {
    const many = Array.from({ length: 70 }, (_, i) => ({ id: `t${i}`, hidden: i === 1 ? 'yes' : i === 2 }));
    const layout = readLayout({
      version: 1,
      cards: [3, null, { id: '' }, { id: 'due', hidden: true }, { id: 'due' }],
      tiles: many,
    });
    expect(layout?.cards).toEqual([{ id: 'due', hidden: true }]);
    expect(layout?.tiles).toHaveLength(64);
    expect(layout?.tiles.slice(0, 3).map((t) => t.hidden)).toEqual([false, false, true]);
  });

  test("the earlier Today page's record still reads, its feature cards renamed", () => {
    existing = {
      cards: [...builtIn.slice(0, 1), card('card:revise', 'Revise'), ...builtIn.slice(1)],
      tiles: [],
    };
    localStorage.setItem(
      todayLayoutKey,
      JSON.stringify({ order: ['semester', 'revise', 'next-up', 'due', 'changed'], hidden: ['due'] }),
    );
    expect(order()).toEqual(['semester', 'card:revise', 'next-up', '(due)', 'changed']);
  });

  test('a card that no longer exists is dropped and a new one comes after its predecessor', () => {
    localStorage.setItem(
      todayLayoutKey,
      JSON.stringify({
        version: 1,
        cards: [{ id: 'semester' }, { id: 'card:gone' }, { id: 'next-up' }, { id: 'changed' }],
        tiles: [],
      }),
    );
    existing = { cards: [...builtIn, card('card:study', 'Study')], tiles: [] };
    expect(order()).toEqual(['semester', 'due', 'next-up', 'changed', 'card:study']);
    existing = { cards: [card('card:first', 'First'), ...builtIn], tiles: [] };
    expect(order()).toEqual(['card:first', 'semester', 'due', 'next-up', 'changed']);
  });

  test.each([
    ['Cards due', 'tile:revise:cards-due'],
    ['  Notes & links!', 'tile:revise:notes-links'],
    ['✓', 'tile:revise:item'],
  ])('the tile of the glance "%s" is %s', (label, id) => {
    expect(tileId('revise', label)).toBe(id);
  });
});

describe('changing the layout', () => {
  test('moves, hides and their messages, kept across launches', () => {
    ed().moveBy('cards', 'changed', -1, 'visible');
    expect(readLayoutEditor().message).toBe('What changed moved to position 3 of 4');
    ed().setHidden('cards', 'semester', true);
    expect(readLayoutEditor().message).toBe('This semester hidden');
    relaunch();
    expect(order()).toEqual(['next-up', '(semester)', 'changed', 'due']);
    expect(readLayoutEditor().undo).toBeNull();
    expect(ed().customised).toBe(true);
  });

  test('a step in the visible scope passes over hidden cards; at the end nothing moves', () => {
    ed().setHidden('cards', 'semester', true);
    ed().moveBy('cards', 'due', -1, 'visible');
    expect(order()).toEqual(['due', 'next-up', '(semester)', 'changed']);
    expect(readLayoutEditor().message).toBe('Due moved to position 1 of 3');
    ed().moveBy('cards', 'changed', 1, 'visible');
    expect(readLayoutEditor().message).toBe('Due moved to position 1 of 3');
    expect(order()).toEqual(['due', 'next-up', '(semester)', 'changed']);
  });

  test('a move to index 99 puts the card last; a move that changes nothing is no change', () => {
    ed().move('cards', 'next-up', 99, 'all');
    expect(order()).toEqual(['semester', 'due', 'changed', 'next-up']);
    expect(readLayoutEditor().message).toBe('Next up moved to position 4 of 4');
    const before = readLayoutEditor();
    ed().move('cards', 'next-up', 99, 'all');
    expect(readLayoutEditor()).toBe(before);
    ed().move('cards', 'next-up', -5, 'visible');
    expect(order()).toEqual(['next-up', 'semester', 'due', 'changed']);
  });

  test('undo shows the hidden card again in its place; dismissing only drops the offer', () => {
    ed().setHidden('cards', 'due', true);
    expect(readLayoutEditor().undo).toEqual({ section: 'cards', id: 'due', name: 'Due' });
    ed().undoHide();
    expect(order()).toEqual(['next-up', 'semester', 'due', 'changed']);
    expect(readLayoutEditor().message).toBe('Due shown again');
    expect(readLayoutEditor().undo).toBeNull();
    ed().setHidden('cards', 'changed', true);
    ed().dismissUndo();
    expect(readLayoutEditor()).toMatchObject({ undo: null, message: 'What changed hidden' });
    ed().setHidden('cards', 'changed', false);
    expect(readLayoutEditor()).toMatchObject({ undo: null, message: 'What changed shown' });
  });

  test('reset empties both lists once; tiles keep their own order', () => {
    existing = { cards: builtIn, tiles: [card('tile:a:x', 'X'), card('tile:b:y', 'Y')] };
    ed().moveBy('tiles', 'tile:b:y', -1, 'all');
    expect(order('tiles')).toEqual(['tile:b:y', 'tile:a:x']);
    expect(order()).toEqual(['next-up', 'semester', 'due', 'changed']);
    ed().reset();
    expect(readLayoutEditor().message).toBe('Layout reset to the default');
    expect(JSON.parse(localStorage.getItem(todayLayoutKey)!)).toEqual({ version: 1, cards: [], tiles: [] });
    ed().dismissUndo();
    const before = readLayoutEditor();
    ed().reset();
    expect(readLayoutEditor()).toBe(before);
  });
});

describe('the layout in the desktop app', () => {
  test("dashboard.json's copy wins, and each change is set and saved there", async () => {
    const bridge = installFakeBridge();
    const files = installFakeStore(bridge, {
      [dashboardFile]: {
        [dashboardLayoutKey]: {
          version: 1,
          cards: ['due', 'next-up', 'semester', 'changed'].map((id) => ({ id })),
          tiles: [],
        },
      },
    });
    localStorage.setItem(
      todayLayoutKey,
      JSON.stringify({ version: 1, cards: [{ id: 'changed' }, { id: 'next-up' }], tiles: [] }),
    );
    expect(readLayoutEditor().ready).toBe(false);
    await new Promise((r) => setTimeout(r, 10));
    expect(readLayoutEditor().ready).toBe(true);
    expect(order()).toEqual(['due', 'next-up', 'semester', 'changed']);

    ed().setHidden('cards', 'semester', true);
    await layoutWritesSettled();
    const saved = files.disk.get(dashboardFile)?.[dashboardLayoutKey] as {
      cards: { id: string; hidden: boolean }[];
    };
    expect(saved.cards.find((c) => c.id === 'semester')?.hidden).toBe(true);
    expect(JSON.parse(localStorage.getItem(todayLayoutKey)!).cards).toEqual(saved.cards);
  });

  test('a change the file never got, the window gone mid-save, wins on the next load and is saved', async () => {
    const bridge = installFakeBridge();
    const files = installFakeStore(bridge, {
      [dashboardFile]: { [dashboardLayoutKey]: { version: 1, cards: [], tiles: [] } },
    });
    const ahead = {
      version: 1,
      cards: ['due', 'next-up', 'semester', 'changed'].map((id) => ({ id, hidden: false })),
      tiles: [],
    };
    localStorage.setItem(todayLayoutKey, JSON.stringify({ ...ahead, unsaved: true }));
    readLayoutEditor();
    await new Promise((r) => setTimeout(r, 10));
    await layoutWritesSettled();
    expect(order()).toEqual(['due', 'next-up', 'semester', 'changed']);
    expect(files.disk.get(dashboardFile)?.[dashboardLayoutKey]).toEqual(ahead);
    expect(JSON.parse(localStorage.getItem(todayLayoutKey)!)).toEqual(ahead);
  });

  test('an unreadable or invalid file falls back to the local copy; a failed save is silent', async () => {
    const bridge = installFakeBridge();
    const files = installFakeStore(bridge, { [dashboardFile]: { [dashboardLayoutKey]: { version: 2 } } });
    localStorage.setItem(
      todayLayoutKey,
      JSON.stringify({ version: 1, cards: [{ id: 'changed' }, { id: 'next-up' }], tiles: [] }),
    );
    readLayoutEditor();
    await new Promise((r) => setTimeout(r, 10));
    expect(order()).toEqual(['changed', 'next-up', 'semester', 'due']);
    files.failSave(dashboardFile, 'The disk is full.');
    ed().moveBy('cards', 'changed', 1, 'all');
    await layoutWritesSettled();
    expect(order()).toEqual(['next-up', 'changed', 'semester', 'due']);
    expect(JSON.parse(localStorage.getItem(todayLayoutKey)!).cards[0].id).toBe('next-up');
  });
});
