import { describe, expect, test } from 'vitest';
import type { FeatureDescriptor } from '../features';
import { paletteItems, parseStudyQuery, type PaletteSource } from './paletteItems';

const feature = (id: string, label: string, extra: Partial<FeatureDescriptor> = {}): FeatureDescriptor => ({
  id,
  label,
  group: 'plan',
  order: 1,
  path: `/${id}`,
  routes: [{ path: `/${id}`, element: null }],
  ...extra,
});

const source: PaletteSource = {
  features: [
    feature('today', 'Today'),
    feature('study', 'Study'),
    feature('vessa', 'Vessa', { hidden: true }),
    feature('marks', 'Marks', { routes: [] }),
    feature('wizard', 'Setup', { fullscreen: true }),
  ],
  noAi: false,
  units: [
    { code: 'ABCD1234', name: 'Statistics' },
    { code: 'WXYZ9876', name: 'WXYZ9876' },
  ],
  assessments: [{ id: 'a1', unit: 'ABCD1234', name: 'Study diary' }],
  notes: [],
  kindLabel: () => 'Assignment',
  tourAvailable: true,
};
const ids = (q: string, src: Partial<PaletteSource> = {}) =>
  paletteItems(q, { ...source, ...src }).map((i) => i.id);

describe('palette items', () => {
  test('an empty query lists pages with routes, units and assessments', () => {
    expect(ids('')).toEqual([
      'page:today',
      'page:study',
      'page:vessa',
      'unit:ABCD1234',
      'unit:WXYZ9876',
      'a:a1',
    ]);
  });

  test('"stu" lists the page, a study item for every unit, and what matches', () => {
    expect(ids('stu')).toEqual(['page:study', 'study:ABCD1234', 'study:WXYZ9876', 'a:a1']);
    expect(ids('st')).toEqual(['page:study', 'unit:ABCD1234', 'a:a1']);
    expect(ids('study stat')).toEqual(['study:ABCD1234']);
  });

  test('unit rows show the name, or "Unit page" when the name is the code', () => {
    const [a, b] = paletteItems('', source).filter((i) => i.kind === 'unit');
    expect([a.title, a.to, b.title]).toEqual(['Statistics', '/units/ABCD1234', 'Unit page']);
    const [s] = paletteItems('stud stat', source);
    expect([s.title, s.sub, s.to]).toEqual(['Study this unit', 'Statistics', '/study/ABCD1234']);
  });

  test('"how" adds the tour at the end, "h" does not', () => {
    expect(ids('how').at(-1)).toBe('action:tour');
    expect(ids('h')).not.toContain('action:tour');
    expect(ids('tutorials')).toContain('action:tour');
    expect(ids('how', { tourAvailable: false })).not.toContain('action:tour');
  });

  test('No-AI mode leaves the Vessa page out; notes come last, the list stops at 40', () => {
    expect(ids('vessa', { noAi: true })).toEqual([]);
    const notes = Array.from({ length: 50 }, (_, i) => ({ path: `n${i}.md`, title: `Note ${i}` }));
    const list = paletteItems('note', { ...source, notes });
    expect(list).toHaveLength(40);
    expect(list[0]).toMatchObject({ id: 'note:n0.md', to: '/brain?note=n0.md' });
  });

  test.each([
    ['stu', ''],
    ['Study  abcd ', 'abcd'],
    ['st', null],
    ['studio', null],
    ['', null],
  ])('study query %j', (q, want) => {
    expect(parseStudyQuery(q)).toBe(want);
  });
});
