import { act } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ClassItem } from '../shell/contracts/studyData';
import { lending } from '../testing/features';
import { location, page, renderRoutes } from '../testing/shell';
import { autoStartCheckMs, ClassAutoStart } from './ClassAutoStart';

vi.mock('../study/terms/terms', async (original) => ({
  ...(await original<object>()),
  teachingWeekOf: () => 5,
  teachingWeekNear: () => 5,
}));

const at = (h: number, m = 0) => new Date(2026, 2, 16, h, m);
// Monday's fixture timetable: a lecture from 9 to 10, a tutorial from 11 to 12.
const monday: ClassItem[] = [
  { start: at(9), end: at(10), title: 'Lecture', unit: 'ABCD1234' },
  { start: at(11), end: at(12), title: 'ABCD1234 Tutorial', unit: 'ABCD1234' },
];

function area(units = [{ code: 'ABCD1234', name: 'Statistics' }]) {
  return lending(
    {
      useStudyData: () => ({
        today: new Date(),
        units,
        assessments: [],
        timetable: { events: [] },
        unitTone: () => null,
        live: { state: 'live' },
      }),
      classItemsOn: () => monday,
    },
    { frameBackground: [ClassAutoStart] },
  );
}

const pages = [
  page('today', 'Today', '/today', 'Today page'),
  page('units', 'Units', '/units', 'Units page', {
    routes: [
      { path: '/units', element: <p>Units page</p> },
      { path: '/units/:code/weeks/:week', element: <p>Week notes</p> },
    ],
  }),
];

beforeEach(() => {
  localStorage.clear();
  vi.useFakeTimers({ now: at(8, 58), toFake: ['Date', 'setInterval', 'clearInterval'] });
});
afterEach(() => vi.useRealTimers());

describe('a class that comes on while Today is open', () => {
  test('opens its notes when it starts', async () => {
    renderRoutes('/today', [...pages, area()]);
    expect(location()).toBe('/today');
    await act(async () => vi.setSystemTime(at(9, 1)));
    await act(async () => vi.advanceTimersByTime(autoStartCheckMs));
    expect(location()).toBe('/units/ABCD1234/weeks/5?stream=lecture');
  });

  test.each([
    ['another page', '/units?sort=code', at(9, 30)],
    ['a unit the student does not take', '/today', at(9, 30), [{ code: 'WXYZ9876', name: 'Other' }]],
    ['between classes', '/today', at(10, 0)],
  ])('does nothing on %s', async (_, start, now, units?: { code: string; name: string }[]) => {
    vi.setSystemTime(now);
    renderRoutes(start, [...pages, area(units)]);
    await act(async () => vi.advanceTimersByTime(autoStartCheckMs * 2));
    expect(location()).toBe(start);
  });

  test('a class already claimed, even before a restart, does not open again', async () => {
    vi.setSystemTime(at(11, 5));
    const first = renderRoutes('/today', [...pages, area()]);
    await act(async () => {});
    expect(location()).toBe('/units/ABCD1234/weeks/5?stream=tutorial');
    first.unmount();
    // The frame would reopen the last tab; only the claim should carry over.
    localStorage.removeItem('lumora-tabs');
    renderRoutes('/today', [...pages, area()]);
    await act(async () => vi.advanceTimersByTime(autoStartCheckMs));
    expect(location()).toBe('/today');
  });
});
