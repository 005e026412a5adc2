import { act, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { canvasBaseEvent } from '../../platform/canvasHosts';
import { clearCanvasCache } from '../../platform/canvasSync';
import { connectionStatus, statusDesktopOnly } from '../../connections/connectionStatus';
import { resetStudySettingsForTests } from './studySettings';
import { installFakeCanvas, ok, type FakeCanvas } from '../../platform/testing/fakeCanvas';
import { setUniversitySource } from '../terms/universityInForce';
import type { AreaDescriptor } from '../../shell/features';
import { featuresWrapper, lending } from '../../testing/features';
import { useZaz, ZazProvider, type ZazValue } from './ZazProvider';

beforeEach(() => {
  clearCanvasCache();
  resetStudySettingsForTests();
  lent = [];
  setUniversitySource(null);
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

// The areas lending to the study data in a test; none unless the test adds one.
let lent: AreaDescriptor[] = [];

const inProvider = ({ children }: { children: ReactNode }) => <ZazProvider>{children}</ZazProvider>;

async function mounted(): Promise<{ current: ZazValue }> {
  const { result } = renderHook(() => useZaz(), { wrapper: featuresWrapper(lent, inProvider) });
  await waitFor(() => expect(['live', 'empty', 'error']).toContain(result.current.live.state));
  return result;
}

test('useZaz outside the provider names the provider', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => renderHook(() => useZaz())).toThrow('useZaz must be used inside ZazProvider');
});

test('in a plain browser nothing syncs and the status read throws its sentence', async () => {
  const result = await mounted();
  expect(result.current.live).toMatchObject({ state: 'empty', desktop: false });
  await expect(connectionStatus()).rejects.toThrow(statusDesktopOnly);
});

describe('refresh', () => {
  test('a sync brings in the units and assessments as live data', async () => {
    platform();
    lent = [lending({ notesSummary: async () => ({ name: 'Lumora', notes: 12 }) })];
    const result = await mounted();
    expect(result.current.live).toMatchObject({
      state: 'live',
      canvasConfigured: true,
      me: { name: 'Ada Lovelace' },
      error: null,
      vault: { name: 'Lumora', notes: 12 },
    });
    expect(result.current.live.models).toEqual({ quick: 'claude-sonnet-5', deep: 'claude-opus-5' });
    expect(result.current.units).toEqual([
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
    expect(result.current.assessments.map((a) => [a.id, a.weight, a.ai])).toEqual([
      ['10:1', 20, 'na'],
      ['10:2', 20, 'na'],
    ]);
  });

  test('a failed sync keeps the earlier lists, shows the sentence and toasts it', async () => {
    const fake = platform();
    const result = await mounted();
    fake.route('/api/v1/courses', { status: 500, body: 'oops', link: null });
    await act(() => result.current.refresh());
    expect(result.current.live).toMatchObject({ state: 'error', error: 'Canvas returned 500 for courses' });
    expect(result.current.toastMessage).toBe('Canvas: Canvas returned 500 for courses');
    expect(result.current.assessments).toHaveLength(2);
  });

  test('disconnected, a refresh empties the platform lists but keeps the student’s own items', async () => {
    const fake = platform();
    const result = await mounted();
    act(() => {
      result.current.addAssessment({ unit: 'ARTS1000', name: 'Essay', weight: 30, due: null });
      result.current.setStatus('10:1', 'doing');
    });
    fake.secrets.delete('canvas_token');
    await act(() => result.current.refresh());
    expect(result.current.live).toMatchObject({
      state: 'empty',
      canvasConfigured: false,
      me: null,
      syncedAt: null,
    });
    expect(result.current.assessments.map((a) => a.unit)).toEqual(['ARTS1000']);
    expect(JSON.parse(localStorage.getItem('lumora-status')!)).toEqual({ '10:1': 'doing' });
  });

  test('an older refresh that ends after a newer one never overwrites it', async () => {
    const fake = platform();
    const result = await mounted();
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    fake.route('/api/v1/users/self', async () => {
      await gate;
      return ok({ name: 'Old' });
    });
    let older!: Promise<void>;
    act(() => {
      older = result.current.refresh();
    });
    await waitFor(() => expect(fake.requests().at(-1)?.path).toBe('/api/v1/users/self'));
    fake.route('/api/v1/users/self', ok({ name: 'New' }));
    await act(() => result.current.refresh());
    expect(result.current.live.me).toEqual({ name: 'New' });
    release();
    await act(() => older);
    expect(result.current.live.me).toEqual({ name: 'New' });
  });
});

describe('the student’s edits', () => {
  test('a manual assessment renamed through an override changes its record; its mark goes to the override', async () => {
    platform();
    const result = await mounted();
    let id = '';
    act(() => {
      id = result.current.addAssessment({ unit: 'COMP1000', name: 'Poster', weight: 10, due: null });
    });
    expect(id).toMatch(/^manual:[0-9a-z]+$/);
    act(() => result.current.overrideAssessment(id, { name: 'Poster session', mark: 70 }));
    expect(JSON.parse(localStorage.getItem('lumora-manual')!)[0]).toMatchObject({
      id,
      name: 'Poster session',
    });
    expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({ [id]: { mark: 70 } });
    expect(result.current.statusLock(id)).toBe('It has a mark you typed. Clear the mark to move it.');
    act(() => result.current.removeAssessment(id));
    expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({});
  });

  test('reset and streams write what the pages expect', async () => {
    platform();
    const result = await mounted();
    act(() => result.current.setMark('10:1', 55));
    expect(result.current.assessments[0]).toMatchObject({ mark: 55, status: 'marked' });
    act(() => result.current.resetOverrides('10:1'));
    expect(result.current.assessments[0]).toMatchObject({ mark: null, status: 'todo' });
    act(() => result.current.setStreams('COMP1000', ['COMP1100']));
    expect(result.current.notMine).toEqual({
      ids: [],
      streams: { COMP1000: ['COMP1100'] },
      answered: ['COMP1000'],
    });
    act(() => result.current.setStreams('COMP1000', null));
    expect(result.current.notMine).toEqual({ ids: [], streams: {}, answered: [] });
  });

  test('an old store of typed marks is folded in once; a mark already in the override wins', () => {
    localStorage.setItem(
      'lumora-overrides',
      JSON.stringify({ a: { mark: 90 }, b: { weight: 500, name: 'B' } }),
    );
    localStorage.setItem('lumora-marks', JSON.stringify({ a: 10, b: 70, c: 'x', d: 101 }));
    render(<ZazProvider />);
    expect(JSON.parse(localStorage.getItem('lumora-overrides')!)).toEqual({
      a: { mark: 90 },
      b: { name: 'B', mark: 70 },
    });
    expect(localStorage.getItem('lumora-marks')).toBeNull();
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
  const result = await mounted();
  await waitFor(() =>
    expect(result.current.live.timetableError).toBe("Couldn't reach the calendar server (timed out)"),
  );
  expect(result.current.toastMessage).toBe(
    "Timetable not refreshed: Couldn't reach the calendar server (timed out)",
  );
  act(() => result.current.setTimetable(null));
  expect(result.current.live.timetableError).toBeNull();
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
  const result = await mounted();
  await waitFor(() => expect(chosen).toEqual(['uts']));
  const before = result.current.today;
  fake.settings.set('canvasBaseUrl', 'https://canvas.anu.edu.au');
  await new Promise((r) => setTimeout(r, 5));
  act(() => {
    window.dispatchEvent(new Event(canvasBaseEvent));
  });
  await waitFor(() => expect(chosen).toEqual(['uts', 'anu']));
  expect(result.current.today).not.toBe(before);
  // An address of no known university leaves none in force.
  fake.settings.set('canvasBaseUrl', 'https://canvas.example.edu');
  await new Promise((r) => setTimeout(r, 5));
  act(() => {
    window.dispatchEvent(new Event(canvasBaseEvent));
  });
  await waitFor(() => expect(chosen).toEqual(['uts', 'anu', null]));
});
