import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ManualRecord, OverridePatch } from '../assessments/assessments';
import { canvasBaseEvent } from '../../platform/canvasHosts';
import { clearCanvasCache } from '../../platform/canvasSync';
import { resetStudySettingsForTests } from './studySettings';
import type { StudyServices } from '../../shell/contracts/studyData';
import { installFakeCanvas, ok, type FakeCanvas } from '../../platform/testing/fakeCanvas';
import type { Timetable } from '../timetable/timetable';
import { setUniversitySource } from '../terms/universityInForce';
import { applyPatches, createStudyData, toastMs, type StudyData, type ZazValue } from './studyStore';

let stops: (() => void)[] = [];

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  setUniversitySource(null);
});

afterEach(() => {
  for (const stop of stops) stop();
  stops = [];
  vi.useRealTimers();
});

function platform(fake: FakeCanvas = installFakeCanvas()): FakeCanvas {
  return fake
    .route('/api/v1/users/self', ok({ name: 'Ada Lovelace' }))
    .route(
      '/api/v1/courses',
      ok([
        {
          id: 10,
          name: 'COMP1000 Programming',
          course_code: 'COMP1000',
          apply_assignment_group_weights: true,
        },
      ]),
    )
    .route(
      '/api/v1/courses/10/assignment_groups',
      ok([
        {
          name: 'Tasks',
          group_weight: 40,
          assignments: [
            { id: 1, name: 'Essay', due_at: '2026-05-01T13:59:00Z' },
            { id: 2, name: 'Quiz' },
          ],
        },
      ]),
    );
}

/** A window's study data, started, once its first sync has ended. */
async function started(services: StudyServices = {}): Promise<{ data: StudyData; read: () => ZazValue }> {
  const data = createStudyData(undefined, services);
  stops.push(data.start());
  const read = () => data.view(data.store.get());
  await vi.waitFor(() => expect(['live', 'empty', 'error']).toContain(read().live.state));
  return { data, read };
}

describe('refresh', () => {
  test('a sync brings in the units and assessments as live data', async () => {
    platform();
    const { read } = await started({ notesSummary: async () => ({ name: 'Lumora', notes: 12 }) });
    expect(read().live).toMatchObject({
      state: 'live',
      canvasConfigured: true,
      me: { name: 'Ada Lovelace' },
      error: null,
      vault: { name: 'Lumora', notes: 12 },
    });
    expect(read().live.models).toEqual({ quick: 'claude-sonnet-5', deep: 'claude-opus-5' });
    expect(read().units).toEqual([
      {
        code: 'COMP1000',
        name: 'Programming',
        score: null,
        courseId: '10',
        campus: '',
        captured: 0,
        cards: 0,
      },
    ]);
    expect(read().assessments.map((a) => [a.id, a.weight, a.ai])).toEqual([
      ['10:1', 20, 'na'],
      ['10:2', 20, 'na'],
    ]);
  });

  test('a failed sync keeps the earlier lists, shows the sentence and toasts it', async () => {
    const fake = platform();
    const { read } = await started();
    fake.route('/api/v1/courses', { status: 500, body: 'oops', link: null });
    await read().refresh();
    expect(read().live).toMatchObject({ state: 'error', error: 'Canvas returned 500 for courses' });
    expect(read().toastMessage).toBe('Canvas: Canvas returned 500 for courses');
    expect(read().assessments).toHaveLength(2);
  });

  test('disconnected, a refresh empties the platform lists but keeps the student’s own items', async () => {
    const fake = platform();
    const { read } = await started();
    read().addAssessment({ unit: 'ARTS1000', name: 'Essay', weight: 30, due: null });
    read().setStatus('10:1', 'doing');
    fake.secrets.delete('canvas_token');
    await read().refresh();
    expect(read().live).toMatchObject({
      state: 'empty',
      canvasConfigured: false,
      me: null,
      syncedAt: null,
    });
    expect(read().assessments.map((a) => a.unit)).toEqual(['ARTS1000']);
    expect(JSON.parse(localStorage.getItem('lumora-status')!)).toEqual({ '10:1': 'doing' });
  });

  test('an older refresh that ends after a newer one never overwrites it', async () => {
    const fake = platform();
    const { read } = await started();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    fake.route('/api/v1/users/self', async () => {
      await gate;
      return ok({ name: 'Old' });
    });
    const older = read().refresh();
    await vi.waitFor(() => expect(fake.requests().at(-1)?.path).toBe('/api/v1/users/self'));
    fake.route('/api/v1/users/self', ok({ name: 'New' }));
    await read().refresh();
    expect(read().live.me).toEqual({ name: 'New' });
    release();
    await older;
    expect(read().live.me).toEqual({ name: 'New' });
  });

  test('a refresh still running when the window stops writes nothing', async () => {
    const fake = platform();
    const data = createStudyData();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    fake.route('/api/v1/users/self', async () => {
      await gate;
      return ok({ name: 'Late' });
    });
    const stop = data.start();
    await vi.waitFor(() => expect(fake.requests().at(-1)?.path).toBe('/api/v1/users/self'));
    stop();
    release();
    await new Promise((r) => setTimeout(r, 20));
    expect(data.store.get().live.me).toBeNull();
    expect(data.store.get().platform).toEqual([]);
  });
});

describe('the student’s edits', () => {
  test('a manual assessment renamed through an override changes its record; its mark goes to the override', async () => {
    platform();
    const { read } = await started();
    const id = read().addAssessment({ unit: 'COMP1000', name: 'Poster', weight: 10, due: null });
    expect(id).toMatch(/^manual:[0-9a-z]+$/);
    read().overrideAssessment(id, { name: 'Poster session', mark: 70 });
    expect(JSON.parse(localStorage.getItem('lumora-manual')!)[0]).toMatchObject({
      id,
      name: 'Poster session',
    });
    expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({ [id]: { mark: 70 } });
    expect(read().statusLock(id)).toBe('It has a mark you typed. Clear the mark to move it.');
    read().removeAssessment(id);
    expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({});
  });

  test('reset and streams write what the pages expect', async () => {
    platform();
    const { read } = await started();
    read().setMark('10:1', 55);
    expect(read().assessments[0]).toMatchObject({ mark: 55, status: 'marked' });
    read().resetOverrides('10:1');
    expect(read().assessments[0]).toMatchObject({ mark: null, status: 'todo' });
    read().setStreams('COMP1000', ['COMP1100']);
    expect(read().notMine).toEqual({
      ids: [],
      streams: { COMP1000: ['COMP1100'] },
      answered: ['COMP1000'],
    });
    read().setStreams('COMP1000', null);
    expect(read().notMine).toEqual({ ids: [], streams: {}, answered: [] });
  });
});

const poster: ManualRecord = { id: 'manual:1', unit: 'COMP1000', name: 'Poster', weight: 10, due: null };

describe('applyPatches', () => {
  test.each<[string, OverridePatch, Partial<ManualRecord>, Record<string, unknown>]>([
    [
      'an own item takes its fields into its record',
      { name: ' Talk ', weight: 20 },
      { name: 'Talk', weight: 20 },
      {},
    ],
    [
      'an own item’s mark goes to the override',
      { mark: 70, name: 'Talk' },
      { name: 'Talk' },
      { [poster.id]: { mark: 70 } },
    ],
    ['a weight out of range leaves the record', { weight: 500 }, { weight: 10 }, {}],
    ['a due that is no date leaves the record', { due: 'soon' }, { due: null }, {}],
    ['null takes the kind away', { kind: null }, { kind: undefined }, {}],
  ])('%s', (_name, patch, record, overrides) => {
    const withKind = { ...poster, kind: 'assignment' as const };
    const next = applyPatches([withKind], {}, { [poster.id]: patch });
    // Through JSON, so a field taken away is missing rather than undefined.
    expect(next.manual[0]).toStrictEqual(JSON.parse(JSON.stringify({ ...withKind, ...record })));
    expect(next.overrides).toEqual(overrides);
  });

  test('a platform assessment takes every field into its override; null clears one', () => {
    const manual = [poster];
    const first = applyPatches(manual, {}, { '10:1': { name: 'Essay 1', weight: 25, mark: 60 } });
    expect(first.manual).toBe(manual);
    expect(first.overrides).toEqual({ '10:1': { name: 'Essay 1', weight: 25, mark: 60 } });
    const second = applyPatches(first.manual, first.overrides, {
      '10:1': { name: null, weight: null, mark: null },
    });
    expect(second.overrides).toEqual({});
  });

  test('with nothing for the overrides, they stay the same object', () => {
    const overrides = { '10:1': { mark: 50 } };
    expect(applyPatches([poster], overrides, { [poster.id]: { name: 'Talk' } }).overrides).toBe(overrides);
  });
});

describe('named operations', () => {
  const subscription: Timetable = {
    events: [],
    source: { kind: 'subscription', label: 'Uni', url: 'https://x.example/t.ics', importedAt: '2026-01-01' },
  };
  const file: Timetable = {
    events: [],
    source: { kind: 'file', label: 'file.ics', importedAt: '2026-01-01' },
  };

  test.each<[string, (z: ZazValue) => void, (z: ZazValue) => void]>([
    [
      'not for me hides once and shows again',
      (z) => {
        z.setNotForMe('10:1', true);
        z.setNotForMe('10:1', true);
      },
      (z) => expect(z.notMine.ids).toEqual(['10:1']),
    ],
    [
      'a status is added to what storage holds',
      (z) => {
        localStorage.setItem('lumora-status', JSON.stringify({ '10:2': 'submitted' }));
        z.setStatus('10:1', 'doing');
      },
      () =>
        expect(JSON.parse(localStorage.getItem('lumora-status')!)).toEqual({
          '10:2': 'submitted',
          '10:1': 'doing',
        }),
    ],
    [
      'a removed own item takes its override with it',
      (z) => {
        const id = z.addAssessment({ unit: 'ARTS1000', name: 'Essay', weight: 30, due: null });
        z.setMark(id, 80);
        z.removeAssessment(id);
      },
      (z) => {
        expect(z.assessments).toEqual([]);
        expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({});
      },
    ],
    [
      'past results are added, edited and removed by id',
      (z) => {
        z.addPast([
          { code: 'COMP1000', mark: 70, credit: 6, term: '2025 S1', name: 'Programming' },
          { code: 'MATH1000', mark: 60, credit: 6, term: '2025 S1', name: 'Calculus' },
        ]);
        const [first, second] = JSON.parse(localStorage.getItem('lumora-past')!) as { id: string }[];
        z.editPast(first.id, { code: 'COMP1000', mark: 75, credit: 6, term: '2025 S1', name: 'Programming' });
        z.removePast(second.id);
      },
      (z) => expect(z.past.map((p) => [p.code, p.mark])).toEqual([['COMP1000', 75]]),
    ],
    [
      'a suggestion keeps its decision; captures go newest first',
      (z) => {
        z.decideSuggestion('s1', 'keep');
        z.decideSuggestion('s1', 'drop');
        z.addCapture('first');
        z.addCapture('second');
      },
      (z) => {
        expect(z.suggestions).toEqual({ s1: 'drop' });
        expect(z.captures).toEqual(['second', 'first']);
      },
    ],
    [
      'a file timetable clears the subscription’s error; a subscription keeps it',
      (z) => z.setTimetable(file),
      (z) => {
        expect(z.live.timetableError).toBeNull();
        expect(JSON.parse(localStorage.getItem('lumora-timetable')!).source.kind).toBe('file');
      },
    ],
    [
      'a subscription set by hand keeps the error until it is fetched',
      (z) => z.setTimetable(subscription),
      (z) => expect(z.live.timetableError).toBe('timed out'),
    ],
  ])('%s', (_name, run, check) => {
    const data = createStudyData();
    data.store.set((s) => ({ ...s, live: { ...s.live, timetableError: 'timed out' } }));
    const read = () => data.view(data.store.get());
    run(read());
    check(read());
  });

  test('a second toast replaces the first and gets its whole time', () => {
    vi.useFakeTimers();
    const data = createStudyData();
    const read = () => data.view(data.store.get());
    read().toast('one');
    vi.advanceTimersByTime(toastMs - 100);
    read().toast('two');
    vi.advanceTimersByTime(200);
    expect(read().toastMessage).toBe('two');
    vi.advanceTimersByTime(toastMs);
    expect(read().toastMessage).toBeNull();
  });

  test('the pages get one value per state; a toast leaves the merged lists as they were', () => {
    const data = createStudyData();
    const before = data.view(data.store.get());
    expect(data.view(data.store.get())).toBe(before);
    before.toast('hello');
    const after = data.view(data.store.get());
    expect(after).not.toBe(before);
    expect(after.assessments).toBe(before.assessments);
    expect(after.statusLock).toBe(before.statusLock);
  });
});

test('the timetable is refreshed in the background; a failure is recorded and toasted', async () => {
  const fake = platform();
  localStorage.setItem(
    'lumora-timetable',
    JSON.stringify({
      events: [],
      source: {
        kind: 'subscription',
        label: 'Uni',
        url: 'https://timetable.quenby.edu.au/x.ics',
        importedAt: '2026-01-01T00:00:00Z',
      },
    }),
  );
  fake.bridge.handle('ics_fetch', () => {
    throw "Couldn't reach the calendar server (timed out)";
  });
  const { read } = await started();
  await vi.waitFor(() =>
    expect(read().live.timetableError).toBe("Couldn't reach the calendar server (timed out)"),
  );
  expect(read().toastMessage).toBe("Timetable not refreshed: Couldn't reach the calendar server (timed out)");
  read().setTimetable(null);
  expect(read().live.timetableError).toBeNull();
});

test('the site address names the university in force and moves today', async () => {
  const fake = platform(installFakeCanvas({ settings: { canvasBaseUrl: 'https://canvas.uts.edu.au' } }));
  const chosen: (string | null)[] = [];
  setUniversitySource({
    getUniversityId: () => null,
    findUniversity: () => null,
    subscribe: () => () => {},
    setCanvasUniversity: (id) => chosen.push(id),
  });
  const { read } = await started();
  await vi.waitFor(() => expect(chosen).toEqual(['uts']));
  const before = read().today;
  fake.settings.set('canvasBaseUrl', 'https://canvas.anu.edu.au');
  await new Promise((r) => setTimeout(r, 5));
  window.dispatchEvent(new Event(canvasBaseEvent));
  await vi.waitFor(() => expect(chosen).toEqual(['uts', 'anu']));
  expect(read().today).not.toBe(before);
  // An address of no known university leaves none in force.
  fake.settings.set('canvasBaseUrl', 'https://canvas.example.edu');
  await new Promise((r) => setTimeout(r, 5));
  window.dispatchEvent(new Event(canvasBaseEvent));
  await vi.waitFor(() => expect(chosen).toEqual(['uts', 'anu', null]));
});
