import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useContext } from 'react';
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeBridge, installFakeSettings, installMatchMedia } from '../../testing';
import { lending, renderWithFeatures } from '../../testing/features';
import { openWizardIfNew, resetOpenWizardForTests } from '../setupStore';
import { reducedMotionQuery } from '../../ui/motion';
import { AssistantOpenContext, AssistantOpenProvider } from '../../shell/layout/assistantOpen';
import { TourDemo } from './TourDemo';
import { readTourSeen, tourStorageKey, tourStore } from './tourStore';
import { WelcomeTour } from './WelcomeTour';

const policy = vi.hoisted(() => ({ noAi: false }));
const assistant = lending({ useAiPolicy: () => ({ noAi: policy.noAi }), isNoAiMode: () => policy.noAi });

// Elements with a size: everything else measures zero, as jsdom does.
const boxes = new Map<string, DOMRect>();
const sized = (key: string, left: number, top: number, width: number, height: number) =>
  boxes.set(key, {
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
    x: left,
    y: top,
  } as DOMRect);

function Where() {
  const { pathname, search } = useLocation();
  return <output data-testid="where">{pathname + search}</output>;
}

function PanelProbe() {
  const panel = useContext(AssistantOpenContext)!;
  return (
    <>
      <output data-testid="panel">{panel.open ? 'open' : 'closed'}</output>
      {panel.open ? <aside id="agent-panel">Vessa</aside> : null}
      <button type="button" onClick={() => panel.setOpen(true)}>
        Open panel
      </button>
    </>
  );
}

function Go() {
  const navigate = useNavigate();
  return (
    <button type="button" onClick={() => void navigate('/today')}>
      Go to Today
    </button>
  );
}

function Frame({ extra = true }: { extra?: boolean }) {
  return (
    <AssistantOpenProvider>
      <nav>
        {['today', 'study', 'revise', 'brain', 'vessa'].map((id) => (
          <a key={id} href={`#/${id}`} data-tour={`nav-${id}`}>
            {id}
          </a>
        ))}
        <button type="button" data-tour="nav-ask">
          Ask Vessa
        </button>
        {extra ? <div data-tour="talk">Talk with Vessa</div> : null}
      </nav>
      <PanelProbe />
      <Go />
      <Routes>
        <Route path="*" element={<Where />} />
      </Routes>
      <WelcomeTour />
    </AssistantOpenProvider>
  );
}

function mount(at = '/today', extra = true) {
  return renderWithFeatures(
    [assistant],
    <MemoryRouter initialEntries={[at]}>
      <Frame extra={extra} />
    </MemoryRouter>,
  );
}

// Long enough for a callout to fade out and the next to come in, well short of the 1.2 s search.
const wait = (ms: number) => act(() => new Promise<void>((done) => setTimeout(done, ms)));
const settle = () => wait(300);
const frames = wait;
const dialog = () => screen.queryByRole('dialog');
const counter = () => dialog()?.querySelector('span')?.textContent;
const press = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(window, { key, ...init });

beforeEach(() => {
  installMatchMedia({ [reducedMotionQuery]: true });
  policy.noAi = false;
  boxes.clear();
  sized('nav-today', 8, 100, 204, 40);
  sized('nav-study', 8, 160, 204, 40);
  sized('nav-revise', 8, 200, 204, 40);
  sized('nav-brain', 8, 240, 204, 40);
  sized('nav-vessa', 8, 280, 204, 40);
  sized('nav-ask', 8, 320, 204, 40);
  sized('talk', 400, 300, 200, 100);
  sized('agent-panel', 1000, 0, 440, 768);
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const key = this.getAttribute('data-tour') ?? this.id;
    return (
      boxes.get(key) ?? ({ left: 0, top: 0, width: 0, height: 0, right: 0, bottom: 0, x: 0, y: 0 } as DOMRect)
    );
  });
});

afterEach(() => {
  act(() => tourStore.end('skipped'));
  localStorage.clear();
  resetOpenWizardForTests();
  window.location.hash = '';
  vi.restoreAllMocks();
});

describe('starting by itself', () => {
  test('in the app, on Today, with no record: it opens with the origin update', async () => {
    installFakeBridge();
    mount('/today');
    await settle();
    expect(tourStore.get()).toMatchObject({ open: true, from: 'update' });
    expect(dialog()).toHaveAccessibleName('Welcome to Lumora');
    expect(counter()).toBe('1 of 15');
    expect(screen.getByRole('button', { name: 'Show me around' })).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Skip tour' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();
  });

  test.each([
    ['outside the app', false, '/today', null],
    ['with a record', true, '/today', { version: 1, how: 'skipped', at: 'x' }],
  ])('not %s', async (_, app, at, record) => {
    if (app) installFakeBridge();
    if (record) localStorage.setItem(tourStorageKey, JSON.stringify(record));
    mount(at);
    await settle();
    expect(tourStore.get().open).toBe(false);
    expect(dialog()).toBeNull();
  });

  test.each([
    ['a first run: setup takes the window and the tour waits', {}, '#/wizard', false],
    [
      'a finished setup: the tour starts once the check has answered',
      { 'onboarding.json': { version: 3, completedAt: '2026-01-01T00:00:00Z' } },
      '#/today',
      true,
    ],
  ])('while the first-run check is pending: %s', async (_, files, hash, starts) => {
    const bridge = installFakeBridge({
      secret_exists: () => false,
      ai_providers_status: () => ({ active: null, providers: [] }),
      notes_summary: () => null,
    });
    installFakeSettings(bridge, {}, files);
    window.location.hash = '';
    const check = openWizardIfNew({});
    window.location.hash = '#/today';
    mount('/today');
    expect(tourStore.get().open).toBe(false);
    await act(() => check);
    await settle();
    expect(window.location.hash).toBe(hash);
    expect(tourStore.get().open).toBe(starts);
  });

  test('a host first shown on another page does not start it, not even on a later visit to Today', async () => {
    installFakeBridge();
    mount('/calendar');
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Go to Today' }));
    await settle();
    expect(screen.getByTestId('where')).toHaveTextContent('/today');
    expect(tourStore.get().open).toBe(false);
  });
});

describe('walking through', () => {
  test('spotlight and callout follow the sidebar; keys move, Enter on Back goes back, ⌘K is swallowed', async () => {
    mount('/calendar');
    act(() => tourStore.start('find'));
    await settle();
    expect(screen.getByTestId('where')).toHaveTextContent(/^\/today$/);

    press('ArrowRight');
    await settle();
    expect(dialog()).toHaveAccessibleName('Today');
    expect(counter()).toBe('2 of 15');
    const ring = document.querySelector<HTMLElement>('[data-slot="tour-spotlight"]')!;
    expect(ring.style.left).toBe('4px');
    expect(ring.style.top).toBe('94px');
    expect(ring.style.width).toBe('214px');
    // The callout stands to the right of the item, 14 px from the spotlight.
    expect(dialog()!.style.left).toBe(`${4 + 214 + 14}px`);

    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await settle();
    expect(screen.getByTestId('where')).toHaveTextContent(/^\/study$/);
    expect(dialog()).toHaveAccessibleName('Study');

    const user = userEvent.setup();
    screen.getByRole('button', { name: 'Back' }).focus();
    await user.keyboard('{Enter}');
    await settle();
    expect(dialog()).toHaveAccessibleName('Today');

    (document.activeElement as HTMLElement).blur();
    press('Enter');
    await settle();
    expect(dialog()).toHaveAccessibleName('Study');

    const appKeys = vi.fn();
    window.addEventListener('keydown', appKeys);
    press('k', { metaKey: true });
    press('j', { ctrlKey: true });
    expect(appKeys).not.toHaveBeenCalled();
    press('ArrowLeft');
    await settle();
    expect(dialog()).toHaveAccessibleName('Today');
    window.removeEventListener('keydown', appKeys);
  });

  test('Tab cycles through the callout buttons, wrapping at both ends', async () => {
    mount();
    act(() => tourStore.start('find'));
    await settle();
    press('ArrowRight');
    await settle();
    const [skip, back, nextButton] = ['Skip', 'Back', 'Next'].map((name) =>
      screen.getByRole('button', { name }),
    );
    expect(nextButton).toHaveFocus();
    press('Tab');
    expect(skip).toHaveFocus();
    press('Tab', { shiftKey: true });
    expect(nextButton).toHaveFocus();
    press('Tab', { shiftKey: true });
    expect(back).toHaveFocus();
  });

  test('Escape on the last step records skipped; Done records finished', async () => {
    mount();
    for (const [key, how] of [
      ['Escape', 'skipped'],
      ['Done', 'finished'],
    ] as const) {
      act(() => tourStore.start('settings'));
      act(() => tourStore.go(99));
      await settle();
      expect(dialog()).toHaveAccessibleName("That's the tour");
      expect(counter()).toBe('15 of 15');
      expect(screen.queryByRole('button', { name: 'Skip' })).toBeNull();
      if (key === 'Escape') press('Escape');
      else fireEvent.click(screen.getByRole('button', { name: 'Done' }));
      await settle();
      expect(tourStore.get().open).toBe(false);
      expect(readTourSeen()?.how).toBe(how);
      expect(dialog()).toBeNull();
    }
  });

  test('a missing target: after 1.2 s the callout comes up centred with the whole window dimmed', async () => {
    boxes.delete('nav-revise');
    mount();
    act(() => tourStore.start('find'));
    act(() => tourStore.go(12));
    await settle();
    expect(dialog()).toBeNull();
    await frames(1300);
    expect(dialog()).toHaveAccessibleName('Revise');
    const ring = document.querySelector<HTMLElement>('[data-slot="tour-spotlight"]')!;
    expect(ring.style.width).toBe('0px');
    expect(ring.style.left).toBe(`${window.innerWidth / 2}px`);
  });

  test('keys pressed while a target is still sought move nothing', async () => {
    boxes.delete('nav-revise');
    mount();
    act(() => tourStore.start('find'));
    act(() => tourStore.go(12));
    await settle();
    expect(dialog()).toBeNull();
    press('ArrowRight');
    press('Enter');
    press('ArrowRight');
    await frames(1300);
    expect(dialog()).toHaveAccessibleName('Revise');
    expect(counter()).toBe('13 of 15');
    press('ArrowRight');
    await settle();
    expect(counter()).toBe('14 of 15');
  });

  test('the talk step without its card drops out, and Back past it steps back once more', async () => {
    mount('/today', false);
    act(() => tourStore.start('find'));
    act(() => tourStore.go(11));
    await settle();
    await frames(1300);
    expect(dialog()).toHaveAccessibleName('Revise');
    expect(counter()).toBe('12 of 14');

    act(() => tourStore.end('skipped'));
    act(() => tourStore.start('find'));
    act(() => tourStore.go(12));
    await settle();
    expect(dialog()).toHaveAccessibleName('Revise');
    expect(counter()).toBe('13 of 15');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await settle();
    await frames(1300);
    expect(dialog()).toHaveAccessibleName('How the AI works');
    expect(counter()).toBe('11 of 14');
  });

  test('the panel step opens the assistant panel and the next step closes it; a panel opened before stays', async () => {
    mount();
    act(() => tourStore.start('find'));
    act(() => tourStore.go(8));
    await settle();
    expect(screen.getByTestId('panel')).toHaveTextContent('open');
    expect(dialog()).toHaveAccessibleName('What Vessa sees and does');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await settle();
    expect(screen.getByTestId('panel')).toHaveTextContent('closed');
    act(() => tourStore.end('skipped'));

    fireEvent.click(screen.getByRole('button', { name: 'Open panel' }));
    act(() => tourStore.start('find'));
    act(() => tourStore.go(8));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await settle();
    act(() => tourStore.end('skipped'));
    await settle();
    expect(screen.getByTestId('panel')).toHaveTextContent('open');
  });

  test('No-AI mode: nine steps, the record step with its other body', async () => {
    policy.noAi = true;
    mount();
    act(() => tourStore.start('find'));
    await settle();
    expect(counter()).toBe('1 of 9');
    act(() => tourStore.go(4));
    await frames(1300);
    expect(counter()).toBe('5 of 9');
    expect(screen.getByText(/^The mic at the top of your notes/)).toBeInTheDocument();
  });
});

describe('demo scenes with reduced motion', () => {
  test.each([
    ['write', ['ZOPA: overlap btwn res. prices', 'Slide 5 of 6']],
    [
      'clean',
      [
        'Negotiation',
        'ZOPA: where both sides\u2019 reservation prices overlap. No overlap, no deal.'.replace(
          '\u2019',
          "'",
        ),
      ],
    ],
    [
      'cards',
      ["Whether a deal is possible at all: it's the overlap between both sides' reservation prices."],
    ],
    ['record', ['0:49', 'and every offer after it gets pulled toward it']],
  ])('%s shows the end of its loop and never ticks', async (scene, texts) => {
    const { container } = render(<TourDemo scene={scene} />);
    await frames(100);
    for (const text of texts) expect(container).toHaveTextContent(text);
  });

  test('with motion the record scene ticks from its start', async () => {
    installMatchMedia({ [reducedMotionQuery]: false });
    const { container } = render(<TourDemo scene="record" />);
    expect(container).toHaveTextContent('0:42');
    expect(container).not.toHaveTextContent('and every offer');
    await frames(1100);
    expect(container).toHaveTextContent('0:43');
  });
});
