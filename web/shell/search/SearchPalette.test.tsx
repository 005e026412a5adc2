import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../../testing/fakeBridge';
import { lending } from '../../testing/features';
import { location, page, renderRoutes } from '../../testing/shell';

const pieces = vi.hoisted(() => ({
  search: vi.fn(async (_q: string, _limit?: number) => [
    { path: 'Notes/stats.md', title: 'Stats notes', snippet: 'regression' },
  ]),
  tour: vi.fn(),
}));

const data = {
  today: new Date(2026, 2, 9),
  units: [
    { code: 'STAT1001', name: 'Statistics' },
    { code: 'HIST2040', name: 'History' },
  ],
  assessments: [{ id: 'a1', unit: 'STAT1001', name: 'Regression report' }],
  timetable: null,
  unitTone: () => null,
  live: { state: 'live' as const },
};

const lent = lending({
  useStudyData: () => data,
  assessmentKindLabel: () => 'Assignment',
  searchNotes: pieces.search,
  startTour: pieces.tour,
});

const features = [
  page('today', 'Today', '/today'),
  page('study', 'Study', '/study', 'Study page', {
    routes: [
      { path: '/study', element: <p>Study page</p> },
      { path: '/study/:code', element: <p>Study page of a unit</p> },
    ],
  }),
  page('calendar', 'Calendar', '/calendar'),
  // The unit, deadline and notes pages the results open; full-screen, so they are not listed as pages here.
  page('more', 'More', '/units/:code', 'A unit page', {
    fullscreen: true,
    routes: [
      { path: '/units/:code', element: <p>A unit page</p> },
      { path: '/brain', element: <p>Brain</p> },
      { path: '/deadlines', element: <p>Deadlines</p> },
    ],
  }),
  lent,
];
const input = () => screen.getByRole('combobox', { name: 'Find' });
const options = () => screen.queryAllByRole('option').map((o) => o.querySelector('span')?.textContent);
const current = () =>
  screen
    .getAllByRole('option')
    .find((o) => o.getAttribute('aria-selected') === 'true')
    ?.querySelector('span')?.textContent;

beforeEach(() => {
  pieces.search.mockClear();
  pieces.tour.mockClear();
});
afterEach(() => vi.useRealTimers());

describe('the search palette', () => {
  test('Cmd+K opens it with the input focused; the arrows and Ctrl+N/P move and wrap; Enter goes', async () => {
    const user = userEvent.setup();
    renderRoutes('/today', features);
    fireEvent.keyDown(window, { key: 'k', metaKey: true });
    await waitFor(() => expect(input()).toHaveFocus());
    expect(options()).toEqual(['Today', 'Study', 'Calendar', 'Statistics', 'History', 'Regression report']);
    expect(current()).toBe('Today');
    await user.keyboard('{ArrowUp}');
    expect(current()).toBe('Regression report');
    await user.keyboard('{ArrowDown}{Control>}n{/Control}');
    expect(current()).toBe('Study');
    await user.keyboard('{Control>}p{/Control}');
    expect(current()).toBe('Today');
    await user.type(input(), 'stu');
    expect(options()).toEqual(['Study', 'Study this unit', 'Study this unit']);
    await user.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    await waitFor(() => expect(location()).toBe('/study/HIST2040'));
    expect(screen.queryByRole('dialog', { name: 'Find' })).toBeNull();
  });

  test('the cursor stays in a shrinking list; nothing found says so; Escape closes and opening starts afresh', async () => {
    const user = userEvent.setup();
    renderRoutes('/today', features);
    await user.click(screen.getByRole('button', { name: 'Search units, files and notes' }));
    await waitFor(() => expect(input()).toHaveFocus());
    await user.keyboard('{ArrowUp}');
    expect(current()).toBe('Regression report');
    await user.type(input(), 'hist');
    expect(options()).toEqual(['History']);
    expect(current()).toBe('History');
    await user.type(input(), 'zzz');
    expect(screen.getByText('Nothing found')).toBeInTheDocument();
    expect(screen.getByText('No page, unit, assessment or note matches.')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Find' })).toBeNull());
    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    await waitFor(() => expect(input()).toHaveValue(''));
    expect(current()).toBe('Today');
  });

  test('"how" offers the tour, and choosing it starts the tour from find', async () => {
    const user = userEvent.setup();
    renderRoutes('/today', features);
    fireEvent.keyDown(window, { key: 'k', metaKey: true });
    await user.type(await screen.findByRole('combobox', { name: 'Find' }), 'how');
    expect(options()).toEqual(['Take the tour']);
    await user.click(screen.getByRole('option'));
    expect(pieces.tour).toHaveBeenCalledWith('find');
    expect(location()).toBe('/today');
  });

  test('notes are searched only in the desktop app, for two characters or more, 120 ms after typing', async () => {
    const user = userEvent.setup();
    const { unmount } = renderRoutes('/today', features);
    fireEvent.keyDown(window, { key: 'k', metaKey: true });
    await user.type(await screen.findByRole('combobox', { name: 'Find' }), 'stats');
    await new Promise((r) => setTimeout(r, 200));
    expect(pieces.search).not.toHaveBeenCalled();
    unmount();

    installFakeBridge();
    vi.useFakeTimers();
    renderRoutes('/today', features);
    fireEvent.keyDown(window, { key: 'k', metaKey: true });
    fireEvent.change(input(), { target: { value: 's' } });
    await act(async () => vi.advanceTimersByTime(300));
    expect(pieces.search).not.toHaveBeenCalled();
    fireEvent.change(input(), { target: { value: 'st' } });
    await act(async () => vi.advanceTimersByTime(100));
    fireEvent.change(input(), { target: { value: 'sta' } });
    await act(async () => vi.advanceTimersByTime(119));
    expect(pieces.search).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(pieces.search.mock.calls).toEqual([['sta', 8]]);
    expect(options()).toEqual(['Statistics', 'Regression report', 'Stats notes']);
  });
});

test('a result leading to a page that is not built is left out; a note opens in its unit without a library', async () => {
  pieces.search.mockResolvedValueOnce([
    { path: 'STAT1001/Week 1/lecture.md', title: 'Week 1 lecture', snippet: '' },
    { path: 'Inbox/loose.md', title: 'Loose note', snippet: '' },
  ]);
  installFakeBridge();
  const user = userEvent.setup();
  renderRoutes('/today', [
    page('today', 'Today', '/today'),
    page('units', 'Units', '/units', 'Units', {
      routes: [
        { path: '/units', element: <p>Units</p> },
        { path: '/units/:code/notes', element: <p>Unit notes</p> },
      ],
    }),
    lent,
  ]);
  fireEvent.keyDown(window, { key: 'k', metaKey: true });
  await user.type(await screen.findByRole('combobox', { name: 'Find' }), 'week');
  await waitFor(() => expect(options()).toEqual(['Week 1 lecture']));
  await user.keyboard('{Enter}');
  await waitFor(() => expect(location()).toMatch(/^\/units\/STAT1001\/notes\?note=STAT1001/));
});
