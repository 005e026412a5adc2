import { describe, expect, test } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import {
  cleanDigest,
  digestSnapshot,
  emptyDigest,
  groupDigestItems,
  heldMarkIds,
  heldView,
  itemTimeText,
  markSeen,
  revealAssessment,
  updateDigest,
  whatChangedHeading,
  type ChangeDigest,
  type DigestItem,
  type SyncData,
} from './changeDigest';

const a = (id: string, extra: Partial<Assessment> = {}): Assessment => ({
  id,
  unit: 'COMP1000',
  name: `Task ${id}`,
  due: '2026-05-04T13:59:00.000Z',
  weight: 50,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...extra,
});

const sync = (at: string, assessments: Assessment[], more: Partial<SyncData> = {}): SyncData => ({
  at,
  assessments,
  files: {},
  announcements: {},
  ...more,
});

/** Folds each sync into the digest in turn. */
function run(...syncs: SyncData[]): ChangeDigest {
  let digest = emptyDigest();
  for (const s of syncs) digest = updateDigest(digest, digestSnapshot(s, digest.baseline));
  return digest;
}

describe('the comparison', () => {
  test('the first run only stores a baseline', () => {
    const digest = run(sync('2026-04-01T00:00:00Z', [a('1:1', { mark: 80 })]));
    expect(digest.items).toEqual([]);
    expect(digest.since).toBeNull();
    expect(digest.baseline?.assessments['1:1']).toEqual({
      unit: 'COMP1000',
      name: 'Task 1:1',
      due: '2026-05-04T13:59:00.000Z',
      mark: 80,
    });
  });

  test('a released mark and a moved due date become items; 30 seconds is no move', () => {
    const digest = run(
      sync('2026-04-01T00:00:00Z', [a('1:1'), a('1:2'), a('1:3', { due: null })]),
      sync('2026-04-02T00:00:00Z', [
        a('1:1', { mark: 75, status: 'marked' }),
        a('1:2', { due: '2026-05-04T13:59:30.000Z' }),
        a('1:3', { due: '2026-05-10T00:00:00.000Z' }),
      ]),
    );
    expect(digest.items.map((i) => i.id)).toEqual(['mark:1:1', 'moved:1:3']);
    expect(digest.items[1]).toMatchObject({ from: null, to: '2026-05-10T00:00:00.000Z' });
    expect(digest.since).toBe('2026-04-01T00:00:00Z');
  });

  test('a due date moved Monday to Wednesday and back to Monday leaves nothing', () => {
    const monday = '2026-05-04T13:59:00.000Z';
    const wednesday = '2026-05-06T13:59:00.000Z';
    const moved = run(
      sync('2026-04-01T00:00:00Z', [a('1:1')]),
      sync('2026-04-02T00:00:00Z', [a('1:1', { due: wednesday })]),
    );
    expect(moved.items).toMatchObject([{ kind: 'moved', from: monday, to: wednesday }]);
    const again = updateDigest(
      moved,
      digestSnapshot(
        sync('2026-04-03T00:00:00Z', [a('1:1', { due: '2026-05-08T00:00:00.000Z' })]),
        moved.baseline,
      ),
    );
    expect(again.items).toMatchObject([{ from: monday, to: '2026-05-08T00:00:00.000Z' }]);
    const back = updateDigest(
      again,
      digestSnapshot(sync('2026-04-04T00:00:00Z', [a('1:1', { due: monday })]), again.baseline),
    );
    expect(back.items).toEqual([]);
    expect(back.since).toBeNull();
  });

  test('a mark the student typed is never a release, and their due edit is not a move', () => {
    const typed = a('1:1', {
      mark: 90,
      status: 'marked',
      edited: { mark: { canvas: 70 } },
      due: '2026-06-01T00:00:00Z',
    });
    const withDueEdit = {
      ...typed,
      edited: { ...typed.edited, due: { canvas: '2026-05-04T13:59:00.000Z' } },
    };
    const digest = run(sync('2026-04-01T00:00:00Z', [a('1:1')]), sync('2026-04-02T00:00:00Z', [withDueEdit]));
    expect(digest.items).toEqual([]);
    expect(digest.baseline?.assessments['1:1'].mark).toBeNull();
  });

  test('files and announcements of units already known are new items; a new unit brings none', () => {
    const digest = run(
      sync('2026-04-01T00:00:00Z', [], {
        files: { COMP1000: [{ id: '1', title: 'Week 1' }] },
        announcements: { COMP1000: [] },
      }),
      sync('2026-04-02T00:00:00Z', [], {
        files: {
          COMP1000: [
            { id: '1', title: 'Week 1' },
            { id: '2', title: 'Week 2' },
          ],
          MATH1001: [{ id: '9', title: 'Intro' }],
        },
        announcements: { COMP1000: [{ title: 'Room change', at: '2026-04-01T22:00:00.000Z' }] },
      }),
    );
    expect(digest.items.map((i) => [i.id, i.at])).toEqual([
      ['file:COMP1000:2', '2026-04-02T00:00:00Z'],
      ['ann:COMP1000:2026-04-01T22:00:00.000Z|Room change', '2026-04-01T22:00:00.000Z'],
    ]);
    // A unit not read this time keeps the files it had.
    const later = updateDigest(digest, digestSnapshot(sync('2026-04-03T00:00:00Z', []), digest.baseline));
    expect(Object.keys(later.baseline!.files.COMP1000)).toEqual(['1', '2']);
  });

  test('a 61st item pushes out the oldest', () => {
    const before = Array.from({ length: 61 }, (_, i) => a(`1:${i}`));
    const after = before.map((x, i) => ({ ...x, mark: 50 + (i % 40) }));
    const digest = run(sync('2026-04-01T00:00:00Z', before));
    let next = digest;
    // Sixty-one marks released at sixty-one different times.
    after.forEach((x, i) => {
      const stamp = new Date(Date.parse('2026-04-02T00:00:00Z') + i * 60_000).toISOString();
      const list = before.map((b, j) => (j <= i ? after[j] : b));
      next = updateDigest(next, digestSnapshot(sync(stamp, list), next.baseline));
      void x;
    });
    expect(next.items).toHaveLength(60);
    expect(next.items.some((i) => i.id === 'mark:1:0')).toBe(false);
    expect(next.items[0].id).toBe('mark:1:60');
  });
});

describe('held marks', () => {
  test('a new mark is held before and after the rebuild until revealed, and the average leaves it out', () => {
    const units = [{ code: 'COMP1000', name: 'P', score: 80, campus: '', captured: 0, cards: 0 }];
    const baseline = run(sync('2026-04-01T00:00:00Z', [a('1:1', { mark: 80 }), a('1:2')]));
    const arrived = [a('1:1', { mark: 80 }), a('1:2', { mark: 40, status: 'marked' })];
    expect([...heldMarkIds(baseline, arrived)]).toEqual(['1:2']);
    const rebuilt = updateDigest(
      baseline,
      digestSnapshot(sync('2026-04-02T00:00:00Z', arrived), baseline.baseline),
    );
    expect([...heldMarkIds(rebuilt, arrived)]).toEqual(['1:2']);
    const view = heldView(units, arrived, heldMarkIds(rebuilt, arrived));
    expect(view.assessments[1].mark).toBeNull();
    expect(view.units[0].score).toBe(80);
    const revealed = revealAssessment(rebuilt, '1:2');
    expect(revealed.revealed).toEqual(['mark:1:2']);
    expect(heldMarkIds(revealed, arrived).size).toBe(0);
  });
});

test('markSeen removes items by kind or id and clears since when none remain', () => {
  const items: DigestItem[] = [
    {
      id: 'moved:1',
      kind: 'moved',
      unit: 'U',
      title: 't',
      at: '2026-04-02T00:00:00Z',
      assessmentId: '1',
      from: null,
      to: '2026-05-01T00:00:00Z',
    },
    { id: 'file:U:1', kind: 'file', unit: 'U', title: 'f', at: '2026-04-02T00:00:00Z' },
  ];
  const digest: ChangeDigest = { ...emptyDigest(), items, since: '2026-04-01T00:00:00Z' };
  expect(markSeen(digest, { kinds: ['moved'] })).toMatchObject({
    items: [items[1]],
    since: '2026-04-01T00:00:00Z',
  });
  expect(markSeen(digest, { kinds: ['moved'], ids: ['file:U:1'] })).toMatchObject({ items: [], since: null });
});

test('a damaged store reads as what can be trusted of it', () => {
  expect(cleanDigest({ v: 2, items: [] })).toEqual(emptyDigest());
  expect(cleanDigest('junk')).toEqual(emptyDigest());
  const digest = cleanDigest({
    v: 1,
    since: '2026-04-01T00:00:00Z',
    revealed: ['mark:1', 'mark:gone'],
    items: [
      {
        id: 'mark:1',
        kind: 'mark',
        unit: 'U',
        title: 't',
        at: '2026-04-02T00:00:00Z',
        assessmentId: '1',
        mark: 70,
      },
      { id: 'x', kind: 'rumour', unit: 'U', title: 't', at: '2026-04-02T00:00:00Z' },
      { id: 'file:U:1', kind: 'file', unit: 'U', at: '2026-04-02T00:00:00Z' },
    ],
    baseline: {
      v: 1,
      at: '2026-04-02T00:00:00Z',
      assessments: { '1': { unit: 'U', name: 'n', due: 5, mark: {} }, '2': { unit: 'U' } },
      files: { U: { '1': { title: 'a' }, '2': {} } },
    },
  });
  expect(digest.items.map((i) => i.id)).toEqual(['mark:1']);
  expect(digest.revealed).toEqual(['mark:1']);
  expect(digest.baseline).toEqual({
    v: 1,
    at: '2026-04-02T00:00:00Z',
    assessments: { '1': { unit: 'U', name: 'n', due: null, mark: null } },
    files: { U: { '1': { title: 'a' } } },
    announcements: {},
  });
  expect(cleanDigest({ v: 1, since: '2026-04-01T00:00:00Z', items: [] }).since).toBeNull();
});

test('three new files of one unit are one group; two stay two', () => {
  const file = (unit: string, n: number): DigestItem => ({
    id: `file:${unit}:${n}`,
    kind: 'file',
    unit,
    title: `f${n}`,
    at: '2026-04-02T00:00:00Z',
  });
  const entries = groupDigestItems([file('A', 1), file('B', 1), file('A', 2), file('B', 2), file('A', 3)]);
  expect(entries.map((e) => e.id)).toEqual(['files:A', 'file:B:1', 'file:B:2']);
});

test.each([
  [null, 'What changed'],
  ['bad', 'What changed'],
  [new Date(2026, 3, 15, 8).toISOString(), 'What changed today'],
  [new Date(2026, 3, 14, 23).toISOString(), 'What changed since yesterday'],
  [new Date(2026, 3, 10).toISOString(), 'What changed since Friday'],
  [new Date(2026, 3, 1).toISOString(), 'What changed since Wed 1 Apr'],
])('since %j heads the list as %j', (since, heading) => {
  expect(whatChangedHeading(since, new Date(2026, 3, 15, 12))).toBe(heading);
});

test.each([
  [new Date(2026, 3, 15, 8, 5), '08:05'],
  [new Date(2026, 3, 14, 23), 'Yesterday'],
  [new Date(2026, 3, 10), 'Fri'],
  [new Date(2026, 3, 1), 'Wed 1 Apr'],
])('an item at %s reads %j', (at, text) => {
  expect(itemTimeText(at.toISOString(), new Date(2026, 3, 15, 12))).toBe(text);
});
