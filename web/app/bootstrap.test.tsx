import { act } from '@testing-library/react';
import { beforeEach, expect, test, vi } from 'vitest';
import { bootstrap } from './bootstrap';

const mount = vi.fn();
vi.mock('../companion/mount', () => ({
  mount: (s: string, _doc: Document, theme: unknown, areas: unknown) => mount(s, theme, areas),
}));
vi.mock('./App', () => ({ default: () => <p>main application</p>, startApp: () => {} }));
vi.mock('../ui/styles.css', () => ({}));

beforeEach(() => {
  mount.mockClear();
  document.body.innerHTML = '<div id="root"></div>';
});

const boot = async (query: string) => {
  window.history.replaceState(null, '', `/index.html${query}`);
  await act(() => bootstrap(document));
};

test.each([
  ['?surface=orb', 'orb'],
  ['?surface=popover', 'popover'],
])('%s mounts the companion surface', async (query, surface) => {
  await boot(query);
  // The surface follows the main window's theme; the popover also borrows the conversation.
  const areas = surface === 'popover' ? [(await import('../sessions/talkFeature')).talkFeature] : [];
  expect(mount).toHaveBeenCalledWith(
    surface,
    (await import('../appearance/ThemeProvider')).ThemeProvider,
    areas,
  );
  expect(document.getElementById('root')).toBeEmptyDOMElement();
});

test.each(['', '?surface=Orb', '?surface=tray'])('%o mounts the main application', async (query) => {
  await boot(query);
  expect(mount).not.toHaveBeenCalled();
  expect(document.getElementById('root')).toHaveTextContent('main application');
});

test.each([
  ['', 'main application'],
  ['?surface=orb', ''],
])('%o takes the static first screen away as it draws', async (query, text) => {
  document.body.innerHTML = '<div id="first-screen"></div><div id="root"></div>';
  await boot(query);
  expect(document.getElementById('first-screen')).toBeNull();
  expect(document.getElementById('root')).toHaveTextContent(text);
});

test('the scroll thumbs are installed first', async () => {
  await boot('');
  expect(document.documentElement).toHaveAttribute('data-scroll-thumbs');
});
