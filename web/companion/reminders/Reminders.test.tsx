import { act, render, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, test } from 'vitest';
import { ChangeDigestUpdater } from '../../notifications/ChangeDigestUpdater';
import { resetChangeDigestForTests } from '../../notifications/digestStore';
import { resetNoticesForTests } from '../../notifications/noticesStore';
import { clearCanvasCache } from '../../platform/canvasSync';
import { installFakeCanvas, ok } from '../../platform/testing/fakeCanvas';
import { resetStudySettingsForTests } from '../../study/data/studySettings';
import { useZaz, ZazProvider, type ZazValue } from '../../study/data/ZazProvider';
import { isoDate, timeHHMM } from '../../study/terms/dates';
import type { StudyBlockStore } from '../../shell/contracts/exams';
import { createRegistry, RegistryContext, type Registry } from '../../shell/registry';
import { Reminders, studyDataSettled } from './Reminders';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  resetChangeDigestForTests();
  resetNoticesForTests();
});

const minute = 60_000;

describe('studyDataSettled', () => {
  const live = (state: ZazValue['live']['state'], canvasConfigured = true) =>
    ({ state, canvasConfigured }) as ZazValue['live'];
  test.each([
    ['while the sync runs', live('syncing'), 'idle', false],
    ['after the sync, before its notices are read', live('live'), 'idle', false],
    ['while the notices are read', live('live'), 'loading', false],
    ['once the notices are read', live('live'), 'ready', true],
    ['without the learning platform', live('empty', false), 'idle', true],
    ['after a failed sync', live('error'), 'idle', true],
  ] as const)('%s', (_, state, feed, settled) => {
    expect(studyDataSettled(state, feed)).toBe(settled);
  });
});

// A semester whose parts arrive one after the other: the stored timetable at once, the platform
// after the sync, its announcements after that; the back end keeps each id once, as it does.
function semester(now: number) {
  const iso = (ms: number) => new Date(ms).toISOString();
  const state = {
    reportMark: null as number | null,
    posts: [{ title: 'Room change', posted_at: iso(now - 30 * minute), message: 'B204' }],
  };
  const fake = installFakeCanvas()
    .route('/api/v1/users/self', ok({ name: 'Alex' }))
    .route(
      '/api/v1/courses',
      ok([
        { id: 101, name: 'MERQ3243 Markets', course_code: 'MERQ3243', apply_assignment_group_weights: true },
      ]),
    )
    .route('/api/v1/courses/101/assignment_groups', () =>
      ok([
        {
          name: 'Tasks',
          group_weight: 100,
          assignments: [
            {
              id: 1011,
              name: 'Weekly quiz 1',
              points_possible: 10,
              due_at: iso(now - 12 * 86_400_000),
              submission: { workflow_state: 'graded', score: 8 },
            },
            {
              id: 1012,
              name: 'Weekly quiz 2',
              points_possible: 10,
              due_at: iso(now + 3 * 60 * minute),
              submission: {},
            },
            {
              id: 1013,
              name: 'Market report',
              points_possible: 20,
              due_at: iso(now - 5 * 86_400_000),
              submission:
                state.reportMark === null
                  ? { workflow_state: 'submitted', submitted_at: iso(now - 6 * 86_400_000) }
                  : { workflow_state: 'graded', score: state.reportMark },
            },
          ],
        },
      ]),
    )
    .route('/api/v1/courses/101/modules', ok([]))
    .route('/api/v1/announcements', () => ok(state.posts))
    .route('/api/v1/conversations', ok([]));
  localStorage.setItem(
    'lumora-timetable',
    JSON.stringify({
      events: [
        {
          uid: 'lec',
          start: iso(now + 10 * minute),
          end: iso(now + 70 * minute),
          title: 'Lecture',
          unit: 'MERQ3243',
        },
      ],
      source: { kind: 'file', label: 'week.ics', importedAt: iso(now - 86_400_000) },
    }),
  );
  const desk = { seeded: false, notified: new Set<string>(), seeds: [] as string[][], shown: [] as string[] };
  fake.bridge
    .handle('vessa_notify_seed', (args) => {
      const { ids } = args as { ids: string[] };
      desk.seeds.push(ids);
      if (desk.seeded) return false;
      for (const id of ids) desk.notified.add(id);
      return (desk.seeded = true);
    })
    .handle('vessa_notify', (args) => {
      const { id, title } = args as { id: string; title: string };
      if (desk.notified.has(id)) return false;
      desk.notified.add(id);
      desk.shown.push(title);
      return true;
    });
  return { state, desk };
}

let refresh: () => Promise<void> = async () => {};
function Refresh() {
  refresh = useZaz().refresh;
  return null;
}

// A study block the student planned for eight minutes from now, from the calendar's store.
function registryWithBlock(now: number) {
  const start = new Date(now + 8 * minute);
  const block = {
    id: 'b1',
    date: isoDate(start),
    start: timeHHMM(start),
    end: timeHHMM(new Date(now + 68 * minute)),
    title: 'Quiz revision',
    why: '',
    unit: 'MERQ3243',
    source: 'week' as const,
  };
  const studyBlockStore = {
    allStudyBlocks: () => [{ unit: 'MERQ3243', block }],
  } as unknown as StudyBlockStore;
  return createRegistry([{ id: 'calendar', slots: { studyBlockStore } }]);
}

const app = (registry: Registry) => (
  <RegistryContext.Provider value={registry}>
    <ZazProvider>
      <ChangeDigestUpdater />
      <Reminders />
      <Refresh />
    </ZazProvider>
  </RegistryContext.Provider>
);

test('a first run takes in the semester as it arrives; a mark released later is announced once', async () => {
  const now = Date.now();
  const { state, desk } = semester(now);
  const iso = (ms: number) => new Date(ms).toISOString();
  const registry = registryWithBlock(now);
  const view = render(app(registry));
  await waitFor(() => expect(desk.seeds).toHaveLength(1));
  // Everything the first run found, whichever stage brought it; the old mark and the announcement
  // that was there before are no news at all.
  expect(desk.seeds[0]).toEqual([
    `block:b1:${isoDate(new Date(now + 8 * minute))}`,
    `class:lec:${isoDate(new Date(now + 10 * minute))}`,
    'due:101:1012',
  ]);
  expect(desk.shown).toEqual([]);

  // The report's mark comes out and a new announcement is posted; the next sync brings both.
  state.reportMark = 17;
  state.posts = [{ title: 'Exam room', posted_at: iso(now - 5 * minute), message: 'Hall B' }, ...state.posts];
  await new Promise((r) => setTimeout(r, 2));
  await act(() => refresh());
  await waitFor(() => expect(desk.shown).toEqual(['MERQ3243 mark released', 'MERQ3243 announcement']));
  expect(desk.seeds).toHaveLength(1);

  // A new page of the same install: already taken in, nothing is said twice.
  view.unmount();
  const again = render(app(registry));
  await waitFor(() => expect(desk.seeds).toHaveLength(2));
  await new Promise((r) => setTimeout(r, 50));
  expect(desk.shown).toHaveLength(2);
  again.unmount();
});

test('a second reminders component in the same page stays quiet, so a first run is taken in once', async () => {
  const now = Date.now();
  const { desk } = semester(now);
  render(
    <RegistryContext.Provider value={registryWithBlock(now)}>
      <ZazProvider>
        <ChangeDigestUpdater />
        <Reminders />
        <Reminders />
      </ZazProvider>
    </RegistryContext.Provider>,
  );
  await waitFor(() => expect(desk.seeds).toHaveLength(1));
  await new Promise((r) => setTimeout(r, 50));
  expect(desk.seeds).toHaveLength(1);
  expect(desk.shown).toEqual([]);
});
