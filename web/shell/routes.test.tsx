import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Link } from 'react-router';
import { describe, expect, test } from 'vitest';
import { location, page, renderRoutes } from '../testing/shell';
import { startOnToday } from './routes';

const today = page('today', 'Today', '/today');
const study = page('study', 'Study', '/study');
const revise = page('revise', 'Revise', '/revise');
const settings = page('settings', 'Settings', '/settings/connections', 'Settings page', {
  routes: [{ path: '/settings/:section', element: <p>Settings page</p> }],
  hidden: true,
  activeFor: ['/settings'],
});
const wizard = page('wizard', 'Setup', '/wizard', 'Setup page', { fullscreen: true, hidden: true });

describe('routes', () => {
  test.each([
    ['/settings/nonsense?x=1', '/settings/connections?x=1', 'Settings page'],
    ['/settings/memory', '/settings/memory', 'Settings page'],
    ['/study?tab=revise&unit=abcd1234', '/revise?unit=ABCD1234', 'Revise page'],
    ['/study', '/study', 'Study page'],
    ['/assignments?id=a1', '/today', 'Today page'],
    ['/nowhere', '/today', 'Today page'],
    ['/', '/today', 'Today page'],
  ])('%s lands on %s', async (from, to, text) => {
    renderRoutes(from, [today, study, revise, settings, wizard]);
    await waitFor(() => expect(location()).toBe(to));
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  test('an old path under a live route is moved while the shell stays mounted', async () => {
    const user = userEvent.setup();
    const withLink = page('today', 'Today', '/today', '', {
      routes: [{ path: '/today', element: <Link to="/settings/nonsense?x=1">An old settings link</Link> }],
    });
    renderRoutes('/today', [withLink, settings]);
    const nav = screen.getByRole('navigation', { name: 'Main' });
    await user.click(screen.getByRole('link', { name: 'An old settings link' }));
    await waitFor(() => expect(location()).toBe('/settings/connections?x=1'));
    expect(screen.getByText('Settings page')).toBeInTheDocument();
    expect(screen.getByRole('navigation', { name: 'Main' })).toBe(nav);
  });

  test('with no Today page the fallback stays put instead of redirecting in a circle', async () => {
    renderRoutes('/nowhere', [study]);
    await waitFor(() => expect(location()).toBe('/today'));
    expect(screen.getByRole('navigation', { name: 'Main' })).toBeInTheDocument();
  });

  test('a fullscreen page renders without the shell', async () => {
    renderRoutes('/wizard', [today, wizard]);
    expect(screen.getByText('Setup page')).toBeInTheDocument();
    expect(screen.queryByRole('navigation', { name: 'Main' })).toBeNull();
  });
});

describe('the start page before the first render', () => {
  test.each([
    ['', '#/today'],
    ['#', '#/today'],
    ['#/', '#/today'],
    ['#/calendar', '#/calendar'],
    ['#/settings/nonsense', '#/settings/nonsense'],
  ])('%o becomes %o, query and history entry kept', (hash, after) => {
    window.history.replaceState({ kept: 1 }, '', `/index.html?q=1${hash}`);
    const length = window.history.length;
    startOnToday(window);
    expect(window.location.search).toBe('?q=1');
    expect(window.location.hash).toBe(after);
    expect(window.history.state).toEqual({ kept: 1 });
    expect(window.history.length).toBe(length);
  });
});
