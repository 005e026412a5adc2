import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installMatchMedia } from '../../testing/media';
import { location, page, renderRoutes } from '../../testing/shell';
import { useHoldAssistant } from '../layout/assistantOpen';
import { forwardRef } from 'react';
import type { AssistantSheetProps, VessaButtonProps } from '../contracts/assistant';
import { lending } from '../../testing/features';

const state = vi.hoisted(() => ({
  noAi: false,
  units: [] as { code: string; name: string }[],
}));

const Sheet = ({ open, anchor }: AssistantSheetProps) => (
  <div
    data-testid="sheet"
    data-open={open ? 'yes' : 'no'}
    data-anchor={open ? (anchor.current?.getAttribute('aria-label') ?? '') : ''}
  />
);

const VessaButton = forwardRef<HTMLButtonElement, VessaButtonProps>(function VessaButton({ onToggle }, ref) {
  return (
    <button
      ref={ref}
      type="button"
      aria-label="Vessa"
      data-tour="vessa-avatar"
      onClick={(e) => onToggle(e.currentTarget)}
    />
  );
});

const lent = lending({
  useStudyData: () => ({
    today: new Date(),
    units: state.units,
    assessments: [],
    timetable: null,
    unitTone: () => null,
    live: { state: 'live', me: { name: 'Sam Student' } },
  }),
  AssistantSheet: Sheet,
  VessaButton,
  isNoAiMode: () => state.noAi,
  useAiPolicy: () => ({ noAi: state.noAi }),
});

function HoldingPage() {
  useHoldAssistant(true);
  return <p>Session workspace</p>;
}

const features = [
  page('today', 'Today', '/today'),
  page('calendar', 'Calendar', '/calendar'),
  page('units', 'Units', '/units', 'Units page', {
    routes: [
      { path: '/units', element: <p>Units page</p> },
      { path: '/units/:code', element: <p>Unit page</p> },
    ],
  }),
  page('vessa', 'Vessa', '/vessa', 'Vessa page', {
    hidden: true,
    routes: [
      {
        path: '/vessa',
        element: (
          <div data-slot="conversation">
            <textarea aria-label="Ask" />
          </div>
        ),
      },
    ],
  }),
  page('settings', 'Settings', '/settings/connections', 'Settings page', {
    hidden: true,
    routes: [{ path: '/settings/:section', element: <p>Settings page</p> }],
  }),
  page('session', 'Session', '/session', '', {
    hidden: true,
    routes: [{ path: '/session', element: <HoldingPage /> }],
  }),
  lent,
];

const rail = () => document.querySelector<HTMLElement>('[data-slot="sidebar-rail"]')!;
const sideWidth = () =>
  document.querySelector<HTMLElement>('[data-slot="app-shell"]')!.style.getPropertyValue('--side-w');
const mainNav = () => within(rail()).getByRole('navigation', { name: 'Main' });

beforeEach(() => {
  state.noAi = false;
  state.units = [];
});
afterEach(() => vi.useRealTimers());

describe('the rail', () => {
  test('starts pinned, and collapsing stores "1"', async () => {
    const user = userEvent.setup();
    renderRoutes('/today', features);
    expect(rail()).toHaveAttribute('data-pinned');
    expect(sideWidth()).toBe('220px');
    const pin = within(rail()).getByRole('button', { name: 'Collapse the sidebar' });
    expect(pin).toHaveAttribute('aria-pressed', 'false');
    await user.click(pin);
    expect(localStorage.getItem('lumora-sidebar-collapsed')).toBe('1');
    expect(sideWidth()).toBe('64px');
    // Closed, the toggle is out of reach until the rail opens again.
    const closed = rail().querySelector('[aria-label="Keep the sidebar open"]');
    expect(closed).toHaveAttribute('aria-pressed', 'true');
    expect(closed).toHaveAttribute('tabindex', '-1');
  });

  test('a page that holds the window gets a closed rail without a pin toggle, and the stored choice stays', async () => {
    renderRoutes('/session', features);
    expect(screen.getByText('Session workspace')).toBeInTheDocument();
    expect(sideWidth()).toBe('64px');
    expect(rail()).not.toHaveAttribute('data-pinned');
    expect(within(rail()).queryByRole('button', { name: /sidebar/, hidden: true })).toBeNull();
    expect(localStorage.getItem('lumora-sidebar-collapsed')).toBeNull();
  });

  test('unpinned, a pointer passing through in under 220 ms does not open it; leaving closes it after 150 ms', async () => {
    localStorage.setItem('lumora-sidebar-collapsed', '1');
    vi.useFakeTimers();
    renderRoutes('/today', features);
    const r = rail();
    fireEvent.pointerEnter(r);
    act(() => vi.advanceTimersByTime(200));
    fireEvent.pointerLeave(r);
    act(() => vi.advanceTimersByTime(500));
    expect(r).not.toHaveAttribute('data-open');
    fireEvent.pointerEnter(r);
    act(() => vi.advanceTimersByTime(219));
    expect(r).not.toHaveAttribute('data-open');
    act(() => vi.advanceTimersByTime(1));
    expect(r).toHaveAttribute('data-open');
    fireEvent.pointerLeave(r);
    act(() => vi.advanceTimersByTime(149));
    expect(r).toHaveAttribute('data-open');
    act(() => vi.advanceTimersByTime(1));
    expect(r).not.toHaveAttribute('data-open');
    // Focus opens it at once and leaving with focus closes it at once.
    act(() => within(r).getByRole('link', { name: 'Today', hidden: true }).focus());
    expect(r).toHaveAttribute('data-open');
    act(() => (document.activeElement as HTMLElement).blur());
    expect(r).not.toHaveAttribute('data-open');
  });

  test('items show their state: the current page, and the units item steps aside on a unit page', async () => {
    state.units = [{ code: 'STAT1001', name: 'Statistics' }];
    renderRoutes('/units', features);
    expect(within(mainNav()).getByRole('link', { name: 'Units' })).toHaveAttribute('aria-current', 'page');
    expect(within(rail()).getByRole('link', { name: 'Settings' })).not.toHaveAttribute('aria-current');
    expect(within(rail()).getByRole('link', { name: 'Today' })).toHaveAttribute('data-tour', 'nav-today');
  });
});

describe('the assistant in the sidebar', () => {
  test('the avatar, the Vessa group with Ask Vessa, and the J shortcut anchored to the focused element', async () => {
    const user = userEvent.setup();
    renderRoutes('/today', features);
    const group = within(rail()).getByRole('group', { name: 'Vessa' });
    expect(within(group).getByRole('link', { name: 'Vessa' })).toBeInTheDocument();
    const ask = within(group).getByRole('button', { name: 'Ask Vessa' });
    expect(ask).toHaveAttribute('data-tour', 'nav-ask');
    await user.click(ask);
    expect(screen.getByTestId('sheet')).toHaveAttribute('data-open', 'yes');
    expect(screen.getByTestId('sheet')).toHaveAttribute('data-anchor', 'Ask Vessa');
    expect(ask).toHaveAttribute('aria-controls', 'agent-panel');
    fireEvent.keyDown(window, { key: 'j', metaKey: true });
    expect(screen.getByTestId('sheet')).toHaveAttribute('data-open', 'no');
    within(rail()).getByRole('link', { name: 'Calendar' }).focus();
    fireEvent.keyDown(window, { key: 'j', ctrlKey: true });
    expect(screen.getByTestId('sheet')).toHaveAttribute('data-anchor', 'Calendar');
  });

  test("on Vessa's page the J shortcut puts the caret in the page's box and leaves the panel shut", () => {
    renderRoutes('/vessa', features);
    fireEvent.keyDown(window, { key: 'j', metaKey: true });
    expect(screen.getByRole('textbox', { name: 'Ask' })).toHaveFocus();
    expect(screen.getByTestId('sheet')).toHaveAttribute('data-open', 'no');
  });

  test('with No-AI mode on there is no avatar, no Vessa group, and the J shortcut does nothing', async () => {
    state.noAi = true;
    renderRoutes('/today', features);
    expect(within(rail()).queryByRole('button', { name: 'Vessa' })).toBeNull();
    expect(within(rail()).queryByRole('group', { name: 'Vessa' })).toBeNull();
    expect(within(rail()).queryByRole('button', { name: 'Ask Vessa' })).toBeNull();
    fireEvent.keyDown(window, { key: 'j', metaKey: true });
    expect(screen.getByTestId('sheet')).toHaveAttribute('data-open', 'no');
  });
});

describe('the product menu', () => {
  test('opens on its first item; arrows wrap; Escape returns to the button; Settings goes to connections', async () => {
    const user = userEvent.setup();
    renderRoutes('/today', features);
    const button = within(rail()).getByRole('button', { name: 'Lumora, Sam Student' });
    await user.click(button);
    const settings = within(rail()).getByRole('menuitem', { name: 'Settings' });
    expect(settings).toHaveFocus();
    await user.keyboard('{ArrowDown}');
    expect(settings).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(within(rail()).queryByRole('menu')).toBeNull();
    expect(button).toHaveFocus();
    await user.click(button);
    await user.keyboard('{Tab}');
    expect(within(rail()).queryByRole('menu')).toBeNull();
    await user.click(button);
    await user.click(within(rail()).getByRole('menuitem', { name: 'Settings' }));
    expect(location()).toBe('/settings/connections');
  });
});

describe('the units list', () => {
  test('ten units in a closed rail 300 px tall show seven rows and a +3 item', async () => {
    localStorage.setItem('lumora-sidebar-collapsed', '1');
    state.units = Array.from({ length: 10 }, (_, i) => ({
      code: `UNIT10${String(i).padStart(2, '0')}`,
      name: `Unit ${i}`,
    }));
    const rect = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      const box = { top: 0, bottom: 0, left: 0, right: 0, width: 0, height: 0, x: 0, y: 0, toJSON() {} };
      if (this.hasAttribute('data-sidebar-scroller')) return { ...box, bottom: 300 } as DOMRect;
      return box as DOMRect;
    });
    renderRoutes('/units/UNIT1009', features);
    await waitFor(() =>
      expect(screen.getByRole('link', { name: '3 more units', hidden: true })).toBeInTheDocument(),
    );
    const units = document.querySelector('[data-slot="sidebar-units"]')!;
    expect(within(units as HTMLElement).getAllByRole('link', { hidden: true })).toHaveLength(8);
    // The unit open now is among the three left over, so the +3 item is the current one.
    expect(screen.getByRole('link', { name: '3 more units', hidden: true })).toHaveAttribute(
      'aria-current',
      'page',
    );
    rect.mockRestore();
  });
});

describe('the drawer', () => {
  test('opens on its close button, keeps Tab inside, closes on Escape and gives focus back', async () => {
    installMatchMedia({ '(prefers-reduced-motion: reduce)': true });
    const user = userEvent.setup();
    renderRoutes('/today', features);
    const opener = screen.getByRole('button', { name: 'Open navigation' });
    await user.click(opener);
    const drawer = await screen.findByRole('dialog', { name: 'Navigation' });
    expect(drawer).toHaveAttribute('id', 'sidebar-drawer');
    expect(within(drawer).getByRole('button', { name: 'Close navigation' })).toHaveFocus();
    expect(within(drawer).queryByRole('button', { name: /sidebar/ })).toBeNull();
    for (let i = 0; i < 25; i++) {
      await user.tab();
      expect(drawer.contains(document.activeElement)).toBe(true);
    }
    await user.keyboard('{Escape}');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Navigation' })).toBeNull());
    expect(opener).toHaveFocus();
  });

  test('a link in the drawer navigates and closes it', async () => {
    installMatchMedia({ '(prefers-reduced-motion: reduce)': true });
    const user = userEvent.setup();
    renderRoutes('/today', features);
    await user.click(screen.getByRole('button', { name: 'Open navigation' }));
    const drawer = await screen.findByRole('dialog', { name: 'Navigation' });
    await user.click(within(drawer).getByRole('link', { name: 'Calendar' }));
    expect(location()).toBe('/calendar');
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Navigation' })).toBeNull());
  });
});
