import { describe, expect, test } from 'vitest';
import {
  closeTab,
  followLocation,
  moveTab,
  newTabId,
  openTab,
  parseTabs,
  selectTab,
  type TabsRecord,
} from './tabsModel';
import { tabTitle } from './tabTitle';

const rec = (ids: string[], active: string): TabsRecord => ({
  tabs: ids.map((id) => ({ id, path: `/${id}` })),
  activeId: active,
});
const order = (r: TabsRecord) => `${r.tabs.map((t) => t.id).join(' ')} | ${r.activeId}`;

describe('the stored tabs record', () => {
  test.each([
    ['nothing stored', null, null],
    ['not JSON', '{', null],
    ['an empty list', '{"tabs":[],"activeId":"a"}', null],
    ['no usable entry', '{"tabs":[{"id":1,"path":"/x"}],"activeId":"a"}', null],
  ])('%s gives no record', (_, raw, want) => {
    expect(parseTabs(raw)).toEqual(want);
  });

  test('bad entries are dropped, old paths moved, an unknown active tab replaced by the first', () => {
    const raw = JSON.stringify({
      tabs: [{ id: 'a', path: '/assignments?id=1' }, { id: 'b' }, 'c', { id: 'd', path: '/today' }],
      activeId: 'zz',
    });
    expect(parseTabs(raw)).toEqual({
      tabs: [
        { id: 'a', path: '/deadlines?id=1' },
        { id: 'd', path: '/today' },
      ],
      activeId: 'a',
    });
  });

  test('a tab id is the time and five random characters in base 36', () => {
    expect(newTabId(36 ** 3, 0.5)).toBe('tab:1000i0000');
    expect(newTabId()).toMatch(/^tab:[0-9a-z]+$/);
  });
});

describe('tab operations', () => {
  test.each([
    ['open after the active tab', (r: TabsRecord) => openTab(r, '/n', false, 'n'), 'a b n c | n'],
    [
      'open in the background keeps the active tab',
      (r: TabsRecord) => openTab(r, '/n', true, 'n'),
      'a b n c | b',
    ],
    [
      'open with no active tab goes to the end',
      (r: TabsRecord) => openTab({ ...r, activeId: 'x' }, '/n', false, 'n'),
      'a b c n | n',
    ],
    ['close an inactive tab', (r: TabsRecord) => closeTab(r, 'a'), 'b c | b'],
    [
      'close the active tab activates the one now at its place',
      (r: TabsRecord) => closeTab(r, 'b'),
      'a c | c',
    ],
    [
      'close the active last tab activates the new last',
      (r: TabsRecord) => closeTab({ ...r, activeId: 'c' }, 'c'),
      'a b | b',
    ],
    ['close an unknown tab', (r: TabsRecord) => closeTab(r, 'x'), 'a b c | b'],
    ['select', (r: TabsRecord) => selectTab(r, 'c'), 'a b c | c'],
    ['select an unknown tab', (r: TabsRecord) => selectTab(r, 'x'), 'a b c | b'],
    ['move right, clamped to the list', (r: TabsRecord) => moveTab(r, 'a', 9), 'b c a | b'],
    ['move left', (r: TabsRecord) => moveTab(r, 'c', 0), 'c a b | b'],
  ])('%s', (_, op, want) => {
    expect(order(op(rec(['a', 'b', 'c'], 'b')))).toBe(want);
  });

  test('the only tab cannot be closed; the active tab follows the location', () => {
    const one = rec(['a'], 'a');
    expect(closeTab(one, 'a')).toBe(one);
    expect(followLocation(rec(['a', 'b'], 'b'), '/today?x=1').tabs[1]).toEqual({
      id: 'b',
      path: '/today?x=1',
    });
  });
});

describe('tab titles', () => {
  const features = [
    { label: 'Today', path: '/today' },
    { label: 'Settings', path: '/settings/connections', activeFor: ['/settings'] },
    { label: 'Study', path: '/study' },
    { label: 'Home', path: '/' },
  ];
  test.each([
    ['/study/abcd1234?week=3', 'Study ABCD1234'],
    ['/units/abcd1234', 'ABCD1234'],
    ['/units/ABCD1234/weeks/3?stream=lecture', 'ABCD1234 Week 3'],
    ['/units/ABCD1234/weeks', 'ABCD1234 Weeks'],
    ['/units/ABCD1234/weeks/x', 'ABCD1234 Weeks'],
    ['/units/ABCD1234/notes', 'ABCD1234 Notes'],
    ['/units/ABCD1234/assessments/a1', 'ABCD1234 Assessments'],
    ['/units/ABCD1234/file?path=x', 'ABCD1234 Files'],
    ['/units/ABCD1234/other', 'ABCD1234'],
    ['/today/', 'Today'],
    ['/settings/memory', 'Settings'],
    ['/study/extra', 'Study'],
    ['/calendar', 'Calendar'],
    ['/mARKS/x', 'Marks'],
    ['/', 'Home'],
  ])('%s', (path, want) => {
    expect(tabTitle(path, features)).toBe(want);
  });

  test('"/" never counts as a prefix, and an empty path is "Lumora"', () => {
    expect(tabTitle('/', [])).toBe('Lumora');
    expect(tabTitle('/nowhere', [{ label: 'Home', path: '/' }])).toBe('Nowhere');
  });
});
