import { afterEach, describe, expect, test } from 'vitest';
import {
  cleanLayout,
  fitLayout,
  isCustomisedLayout,
  resetTodayLayoutForTests,
  todayLayout,
  todayLayoutKey,
} from './layoutStore';

const ids = ['next-up', 'semester', 'due', 'changed'];
const name = (id: string) => id.toUpperCase();

afterEach(() => {
  resetTodayLayoutForTests();
  localStorage.clear();
});

/** As on the next launch: the module forgets what it held and reads storage again. */
const relaunch = () => {
  resetTodayLayoutForTests();
  return fitLayout(todayLayout.read().layout, ids);
};

describe('Today layout store', () => {
  test.each([
    ['no record', null],
    ['not JSON', '{order'],
    ['an array', '["due"]'],
    ['order not a list', '{"order":"due","hidden":[]}'],
    ['hidden missing', '{"order":["due"]}'],
  ])('%s reads as the default layout', (_, raw) => {
    if (raw !== null) localStorage.setItem(todayLayoutKey, raw);
    expect(relaunch()).toEqual({ order: ids, hidden: [] });
  });

  test('a record with odd entries keeps the sound ones', () => {
    expect(cleanLayout({ order: ['due', 3, 'due', '', 'changed'], hidden: [null, 'due'] })).toEqual({
      order: ['due', 'changed'],
      hidden: ['due'],
    });
  });

  test('moves and hides are kept across launches', () => {
    todayLayout.move(ids, 'changed', -1, 'What changed');
    todayLayout.hide(ids, 'semester', 'This semester');
    expect(relaunch()).toEqual({ order: ['next-up', 'semester', 'changed', 'due'], hidden: ['semester'] });
    expect(todayLayout.read().lastHidden).toBeNull();
  });

  test('a move steps over hidden sections and is worded among the visible ones', () => {
    todayLayout.hide(ids, 'semester', 'This semester');
    todayLayout.move(ids, 'due', -1, 'Due');
    expect(fitLayout(todayLayout.read().layout, ids).order).toEqual([
      'due',
      'next-up',
      'semester',
      'changed',
    ]);
    expect(todayLayout.read().status).toBe('Due moved to position 1 of 3');
    // At the end nothing moves and the status stays.
    todayLayout.move(ids, 'changed', 1, 'What changed');
    expect(todayLayout.read().status).toBe('Due moved to position 1 of 3');
  });

  test('undo shows the last hidden section again; dismissing forgets it', () => {
    todayLayout.hide(ids, 'due', 'Due');
    todayLayout.hide(ids, 'semester', 'This semester');
    todayLayout.undo(ids, name);
    expect(todayLayout.read().layout.hidden).toEqual(['due']);
    expect(todayLayout.read().status).toBe('SEMESTER shown');
    todayLayout.undo(ids, name);
    expect(todayLayout.read().layout.hidden).toEqual(['due']);
    todayLayout.hide(ids, 'next-up', 'Next up');
    todayLayout.dismissUndo();
    todayLayout.undo(ids, name);
    expect(todayLayout.read().layout.hidden).toEqual(['due', 'next-up']);
  });

  test('showing the section that undo would bring back clears the undo', () => {
    todayLayout.hide(ids, 'due', 'Due');
    todayLayout.show(ids, 'due', 'Due');
    expect(todayLayout.read().lastHidden).toBeNull();
  });

  test('reset gives the default order and nothing hidden, and is not customised', () => {
    todayLayout.move(ids, 'due', -1, 'Due');
    todayLayout.hide(ids, 'changed', 'What changed');
    expect(isCustomisedLayout(todayLayout.read().layout, ids)).toBe(true);
    todayLayout.reset(ids);
    expect(isCustomisedLayout(todayLayout.read().layout, ids)).toBe(false);
    expect(relaunch()).toEqual({ order: ids, hidden: [] });
  });

  test("a feature's card that arrives later takes its default place, and a gone one is dropped", () => {
    const withCard = ['next-up', 'revise', 'semester', 'due', 'changed'];
    expect(fitLayout({ order: ids, hidden: [] }, withCard).order).toEqual(withCard);
    expect(isCustomisedLayout({ order: ids, hidden: [] }, withCard)).toBe(false);
    expect(
      fitLayout({ order: ['semester', 'next-up', 'due', 'changed'], hidden: [] }, withCard).order,
    ).toEqual(['semester', 'next-up', 'revise', 'due', 'changed']);
    expect(fitLayout({ order: withCard, hidden: ['revise'] }, ids)).toEqual({ order: ids, hidden: [] });
  });
});
