import { waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { lending } from '../testing/features';
import { location, page, renderRoutes } from '../testing/shell';

const state = vi.hoisted(() => ({ claimed: new Set<string>(), classOn: true }));

const klass = {
  unit: 'ABCD1234',
  stream: 'tutorial' as const,
  title: 'ABCD1234 Tutorial',
  start: new Date(),
  end: new Date(),
};

const lent = lending({
  useStudyData: () => ({
    today: new Date(),
    units: [{ code: 'ABCD1234', name: 'Statistics' }],
    assessments: [],
    timetable: { events: [] },
    unitTone: () => null,
    live: { state: 'live' },
  }),
  classItemsOn: () => [],
  classOnNow: () => (state.classOn ? klass : null),
  currentClassInUnits: () => (state.classOn ? { klass, week: 5 } : null),
  claimClassAutoStart: (k) => {
    const key = `${k.unit}|${k.start.toISOString()}`;
    if (state.claimed.has(key)) return false;
    state.claimed.add(key);
    return true;
  },
  classNotesLink: () => '/units/ABCD1234/weeks/5?stream=tutorial',
});
vi.mock('../study/terms/terms', async (original) => ({
  ...(await original<object>()),
  teachingWeekOf: () => 5,
}));

const units = page('units', 'Units', '/units', 'Units page', {
  routes: [
    { path: '/units', element: <p>Units page</p> },
    { path: '/units/:code/weeks/:week', element: <p>Week notes</p> },
  ],
});

beforeEach(() => {
  state.claimed.clear();
  state.classOn = true;
});

describe('the class on now', () => {
  test('the units list goes to the class notes once per class', async () => {
    const first = renderRoutes('/units', [units, lent]);
    await waitFor(() => expect(location()).toBe('/units/ABCD1234/weeks/5?stream=tutorial'));
    first.unmount();
    localStorage.clear();
    renderRoutes('/units', [units, lent]);
    await new Promise((r) => setTimeout(r, 20));
    expect(location()).toBe('/units');
  });

  test('the units list with a query stays, and so does it with no class on', async () => {
    const first = renderRoutes('/units?filter=x', [units, lent]);
    await new Promise((r) => setTimeout(r, 20));
    expect(location()).toBe('/units?filter=x');
    first.unmount();
    localStorage.clear();
    state.classOn = false;
    renderRoutes('/units', [units, lent]);
    await new Promise((r) => setTimeout(r, 20));
    expect(location()).toBe('/units');
  });

  test('an old lecture path without a unit goes to the week of the class on now', async () => {
    const first = renderRoutes('/lecture', [units, lent]);
    await waitFor(() => expect(location()).toBe('/units/ABCD1234/weeks/5?stream=tutorial'));
    first.unmount();
    localStorage.clear();
    state.classOn = false;
    renderRoutes('/lecture?x=1', [units, lent]);
    await waitFor(() => expect(location()).toBe('/units?x=1'));
  });
});
