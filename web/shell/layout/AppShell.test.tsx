import { act, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useContext, type ReactNode } from 'react';
import { Link, MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge } from '../../testing/fakeBridge';
import { installObservers } from '../../testing/observers';
import { featuresWrapper, lending } from '../../testing/features';
import { location, page, renderRoutes } from '../../testing/shell';
import {
  AssistantHoldContext,
  AssistantHoldProvider,
  AssistantOpenProvider,
  useAssistantHeld,
  useAssistantOpen,
} from './assistantOpen';
import { useScrollEdge } from './ScrollEdge';
import { useFullscreenFlag } from './WindowDrag';

const state = vi.hoisted(() => ({ toast: null as string | null, noAi: false }));

const lent = lending({
  useStudyData: () => ({
    today: new Date(),
    units: [{ code: 'ABCD1234', name: 'Statistics' }],
    assessments: [],
    timetable: null,
    unitTone: (code: string) => (code === 'ABCD1234' ? 'teal' : null),
    toastMessage: state.toast,
    live: { state: 'syncing' },
  }),
  isNoAiMode: () => state.noAi,
});

const unitPages = page('units', 'Units', '/units', 'Units page', {
  routes: [
    { path: '/units', element: <p>Units page</p> },
    { path: '/units/:code/files', element: <p>Files page</p> },
  ],
});
const features = [
  page('today', 'Today', '/today', 'Today page', {
    routes: [{ path: '/today', element: <Link to="/marks-old">Somewhere</Link> }],
  }),
  unitPages,
  page('marks', 'Marks', '/marks-old'),
  lent,
];

const band = () => document.querySelector('.atmosphere');
const bar = () => document.querySelector('[data-slot="top-bar"]')!;

beforeEach(() => {
  state.toast = null;
  state.noAi = false;
});
afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.removeAttribute('data-fullscreen');
});

describe('the band behind the page', () => {
  test.each([
    ['/today', 'navy', 'navy'],
    ['/units/abcd1234/files', 'navy', 'teal'],
    ['/units/WXYZ9876/files', 'navy', 'navy'],
    ['/marks-old', 'navy', null],
    ['/today', 'off', null],
  ])('%s with the atmosphere %s', (path, atmosphere, hue) => {
    localStorage.setItem('lumora-atmosphere', atmosphere);
    renderRoutes(path, [...features, page('files', 'Files', '/units/WXYZ9876/files')]);
    expect(band()?.getAttribute('data-hue') ?? null).toBe(hue);
    // On a band the bar is clear until the page scrolls under it.
    expect(bar().classList.contains('on-band')).toBe(hue !== null);
    expect(bar().hasAttribute('data-clear')).toBe(hue !== null);
  });

  test('the bar turns half-clear once the page scrolls under it while the band is behind it', () => {
    const io = installObservers();
    renderRoutes('/today', features);
    expect(io.intersectionOptions.map((o) => o?.rootMargin)).toEqual(
      expect.arrayContaining(['-24px 0px 0px 0px', '-48px 0px 0px 0px']),
    );
    const sentinel = document.querySelector('[data-slot="top-bar"] + div')!;
    act(() => io.intersect(sentinel, false));
    expect(bar()).not.toHaveAttribute('data-clear');
    expect(bar()).toHaveAttribute('data-over-band');
    expect(bar().querySelector('.scroll-edge')).toHaveAttribute('data-active');
  });
});

describe('the shell', () => {
  test('syncing shows the progress bar, a toast is announced, and a new path scrolls to the top', async () => {
    const user = userEvent.setup();
    state.toast = 'Theme set to Dark';
    renderRoutes('/today', features);
    expect(screen.getByRole('progressbar', { name: 'Syncing Canvas' })).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('Theme set to Dark');
    const column = document.querySelector<HTMLElement>('[data-slot=page-column]')!;
    column.scrollTop = 300;
    await user.click(screen.getByRole('link', { name: 'Somewhere' }));
    expect(location()).toBe('/marks-old');
    expect(column.scrollTop).toBe(0);
  });

  test('a window covering the screen asks the shell whether it is fullscreen', async () => {
    Object.defineProperty(window.screen, 'width', { value: window.innerWidth, configurable: true });
    Object.defineProperty(window.screen, 'height', { value: window.innerHeight, configurable: true });
    const bridge = installFakeBridge({ 'plugin:window|is_fullscreen': () => true });
    const { unmount } = renderHook(() => useFullscreenFlag());
    await waitFor(() => expect(document.documentElement).toHaveAttribute('data-fullscreen'));
    unmount();
    bridge.handle('plugin:window|is_fullscreen', () => {
      throw new Error('no window');
    });
    renderHook(() => useFullscreenFlag());
    await waitFor(() => expect(document.documentElement).not.toHaveAttribute('data-fullscreen'));
    expect(bridge.callsTo('plugin:window|is_fullscreen')).toHaveLength(2);
  });

  test('outside the desktop app the flag is never set and nothing is asked', () => {
    document.documentElement.setAttribute('data-fullscreen', '');
    renderHook(() => useFullscreenFlag());
    expect(document.documentElement).not.toHaveAttribute('data-fullscreen');
  });

  test('a scroll edge watches its sentinel against the root shrunk on its side', () => {
    const io = installObservers();
    const { result } = renderHook(() => useScrollEdge({ side: 'bottom', offset: 10 }));
    const el = document.createElement('div');
    act(() => result.current[0](el));
    expect(io.intersectionOptions.at(-1)).toMatchObject({ rootMargin: '0px 0px -10px 0px', threshold: 0 });
    act(() => io.intersect(el, false));
    expect(result.current[1]).toBe(true);
  });
});

describe('assistant open state and holds', () => {
  const wrap = featuresWrapper([lent], ({ children }: { children: ReactNode }) => (
    <MemoryRouter initialEntries={['/today']}>
      <AssistantOpenProvider>
        <AssistantHoldProvider>{children}</AssistantHoldProvider>
      </AssistantOpenProvider>
    </MemoryRouter>
  ));

  test('a request for the panel opens it and waits to be taken; No-AI mode refuses both', () => {
    const { result } = renderHook(() => useAssistantOpen(), { wrapper: wrap });
    act(() => result.current.openAssistant({ where: 'panel', text: 'hi' }));
    expect(result.current.open).toBe(true);
    expect(result.current.queued).toEqual({ where: 'panel', text: 'hi' });
    let taken: unknown;
    act(() => {
      taken = result.current.takeQueued();
    });
    expect(taken).toEqual({ where: 'panel', text: 'hi' });
    expect(result.current.queued).toBeNull();
    state.noAi = true;
    act(() => result.current.toggle());
    expect(result.current.open).toBe(false);
    act(() => result.current.openAssistant({ where: 'panel' }));
    expect(result.current.open).toBe(false);
    expect(result.current.queued).toBeNull();
  });

  test('outside the shell the hook says where it belongs', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useAssistantOpen())).toThrow(
      'The assistant can only be opened inside the app shell (AssistantOpenProvider)',
    );
  });

  test('a hold is released once however often its release is called', () => {
    const { result } = renderHook(
      () => ({ hold: useContext(AssistantHoldContext)!, held: useAssistantHeld() }),
      { wrapper: wrap },
    );
    let first: () => void = () => {};
    let second: () => void = () => {};
    act(() => {
      first = result.current.hold.acquire();
      second = result.current.hold.acquire();
    });
    expect(result.current.held).toBe(true);
    act(() => {
      first();
      first();
    });
    expect(result.current.held).toBe(true);
    act(() => second());
    expect(result.current.held).toBe(false);
  });
});
