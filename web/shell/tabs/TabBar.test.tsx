import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, test } from 'vitest';
import { location, page, renderRoutes } from '../../testing/shell';

const features = [
  page('today', 'Today', '/today'),
  page('calendar', 'Calendar', '/calendar'),
  page('deadlines', 'Deadlines', '/deadlines'),
];
const stored = () => JSON.parse(localStorage.getItem('lumora-tabs') ?? 'null');
const tabList = () => screen.getByRole('tablist', { name: 'Open pages' });
const titles = () =>
  within(tabList())
    .queryAllByRole('tab')
    .map((t) => t.textContent);
const selected = () =>
  within(tabList())
    .getAllByRole('tab')
    .find((t) => t.getAttribute('aria-selected') === 'true')?.textContent;

function keepTabs(tabs: [string, string][], active: string) {
  localStorage.setItem(
    'lumora-tabs',
    JSON.stringify({ tabs: tabs.map(([id, path]) => ({ id, path })), activeId: active }),
  );
}

describe('page tabs', () => {
  test('the stored tabs come back, old paths at their new place, and the window goes to the active one', async () => {
    keepTabs(
      [
        ['a', '/assignments?id=7'],
        ['b', '/calendar'],
      ],
      'b',
    );
    renderRoutes('/today', features);
    await waitFor(() => expect(location()).toBe('/calendar'));
    expect(titles()).toEqual(['Deadlines', 'Calendar']);
    expect(stored().tabs[0].path).toBe('/deadlines?id=7');
  });

  test('a corrupt record gives one tab at the current location, and no strip for a single tab', async () => {
    localStorage.setItem('lumora-tabs', '{"tabs":[{"id":3}]');
    renderRoutes('/calendar', features);
    await waitFor(() =>
      expect(stored().tabs).toEqual([{ id: expect.stringMatching(/^tab:/), path: '/calendar' }]),
    );
    expect(titles()).toEqual([]);
    expect(screen.getByRole('button', { name: 'New tab' })).toBeInTheDocument();
  });

  test('Cmd+T opens the page in a second tab, Cmd+digit switches, a digit without a tab is left alone', async () => {
    renderRoutes('/today', features);
    fireEvent.keyDown(window, { key: 't', metaKey: true });
    await waitFor(() => expect(titles()).toEqual(['Today', 'Today']));
    await userEvent.click(screen.getByRole('link', { name: 'Calendar' }));
    await waitFor(() => expect(titles()).toEqual(['Today', 'Calendar']));
    expect(fireEvent.keyDown(window, { key: '1', ctrlKey: true })).toBe(false);
    await waitFor(() => expect(location()).toBe('/today'));
    expect(selected()).toBe('Today');
    // Three tabs; Cmd+4 is not consumed and changes nothing.
    fireEvent.keyDown(window, { key: 't', metaKey: true });
    await waitFor(() => expect(titles()).toHaveLength(3));
    expect(fireEvent.keyDown(window, { key: '4', metaKey: true })).toBe(true);
    expect(fireEvent.keyDown(window, { key: '2', metaKey: true, altKey: true })).toBe(true);
    expect(location()).toBe('/today');
  });

  test('closing the active last tab activates the new last; a middle click closes a tab', async () => {
    keepTabs(
      [
        ['a', '/today'],
        ['b', '/calendar'],
        ['c', '/deadlines'],
      ],
      'c',
    );
    renderRoutes('/deadlines', features);
    await userEvent.click(screen.getByRole('button', { name: 'Close Deadlines' }));
    await waitFor(() => expect(location()).toBe('/calendar'));
    expect(selected()).toBe('Calendar');
    fireEvent(
      within(tabList()).getByRole('tab', { name: 'Today' }).parentElement!,
      new MouseEvent('auxclick', { bubbles: true, button: 1 }),
    );
    await waitFor(() => expect(titles()).toEqual([]));
    expect(stored().tabs).toEqual([{ id: 'b', path: '/calendar' }]);
  });

  test('each tab and its close control are reachable by keyboard, and Enter on a tab selects it', async () => {
    const user = userEvent.setup();
    keepTabs(
      [
        ['a', '/today'],
        ['b', '/calendar'],
      ],
      'b',
    );
    renderRoutes('/calendar', features);
    const today = within(tabList()).getByRole('tab', { name: 'Today' });
    today.focus();
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Close Today' }));
    today.focus();
    await user.keyboard('{Enter}');
    await waitFor(() => expect(location()).toBe('/today'));
  });

  test('a middle click or Cmd-click on a sidebar item opens it in the background after the active tab', async () => {
    keepTabs(
      [
        ['a', '/today'],
        ['b', '/calendar'],
      ],
      'a',
    );
    renderRoutes('/today', features);
    const nav = screen.getByRole('navigation', { name: 'Main' });
    fireEvent(
      within(nav).getByRole('link', { name: 'Deadlines' }),
      new MouseEvent('auxclick', { bubbles: true, cancelable: true, button: 1 }),
    );
    await waitFor(() => expect(titles()).toEqual(['Today', 'Deadlines', 'Calendar']));
    fireEvent.click(within(nav).getByRole('link', { name: 'Calendar' }), { metaKey: true });
    await waitFor(() => expect(titles()).toEqual(['Today', 'Calendar', 'Deadlines', 'Calendar']));
    expect(selected()).toBe('Today');
    expect(location()).toBe('/today');
  });
});
