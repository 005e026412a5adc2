import { cleanup, fireEvent, screen, within, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { emptyNotMine, type Assessment } from '../study/assessments/assessments';
import type { ZazValue } from '../study/data/ZazProvider';
import type { FeatureDescriptor } from '../shell/features';
import type { AssistantSlots } from '../shell/contracts/assistant';
import type { RevisionSlots } from '../shell/contracts/revision';
import { resetTodayLayoutForTests, todayLayoutKey } from './layoutStore';
import { TodayView } from './TodayPage';

// What the areas lend in these tests; the registry is built from them when a test renders.
const assistant: AssistantSlots = {};
const revision: RevisionSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...assistant, ...revision })], ui, options);

afterEach(() => {
  cleanup();
  resetTodayLayoutForTests();
  delete revision.useCardsDue;
  delete assistant.askAssistant;
  localStorage.clear();
});

const now = new Date(2026, 2, 4, 13, 0);
const cls = (uid: string, h: number, title: string) => ({
  uid,
  start: new Date(2026, 2, 4, h).toISOString(),
  end: new Date(2026, 2, 4, h + 1).toISOString(),
  title,
  unit: 'MERQ3243',
  where: 'Room 204',
});

function fake(over: Partial<ZazValue> = {}, live: Partial<ZazValue['live']> = {}) {
  return {
    today: now,
    units: [],
    assessments: [] as Assessment[],
    past: [],
    timetable: null,
    unitTone: {},
    notMine: emptyNotMine(),
    live: { state: 'empty', canvasConfigured: false, me: { name: 'Ada Lovelace' }, vault: null, ...live },
    ...over,
  } as unknown as ZazValue;
}

const show = (data: ZazValue) =>
  render(
    <MemoryRouter>
      <TodayView data={data} now={now} />
    </MemoryRouter>,
  );

describe('Today', () => {
  test('with nothing connected, Next up asks to connect and offers settings', () => {
    show(fake());
    const next = screen.getByRole('region', { name: 'Next up' });
    expect(within(next).getByText('Nothing here yet')).toBeTruthy();
    expect(
      within(next).getByText('Connect Canvas and your timetable in Settings to see what is next.'),
    ).toBeTruthy();
    expect(within(next).getByRole('button', { name: 'Open settings' })).toBeTruthy();
  });

  test('a class at 14:00 seen at 13:00 is next up, and the 16:00 one is later today', () => {
    show(
      fake({
        timetable: {
          events: [cls('a', 14, 'Lecture'), cls('b', 16, 'Tutorial')],
          source: { kind: 'file', label: 'x', importedAt: '' },
        },
      }),
    );
    const next = screen.getByRole('region', { name: 'Next up' });
    expect(within(next).getByText('MERQ3243 Lecture, 14:00 to 15:00 · Room 204')).toBeTruthy();
    expect(within(next).getByText('Later today').parentElement?.textContent).toBe(
      'Later today 16:00 MERQ3243 Tutorial',
    );
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Lecture at 14:00.');
  });

  test('hiding every section leaves the sentence, and Reset brings them back', () => {
    show(fake());
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    for (const name of ['Next up', 'This semester', 'Due in the next 7 days', 'What changed'])
      fireEvent.click(screen.getByRole('button', { name: `Hide ${name}` }));
    expect(screen.getByText('Every section is hidden. Edit layout brings them back.')).toBeTruthy();
    expect(within(screen.getByRole('group', { name: 'Hidden' })).getAllByRole('button')).toHaveLength(4);
    fireEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(screen.getAllByRole('region')).toHaveLength(4);
    expect(screen.queryByRole('button', { name: 'Reset' })).toBeNull();
  });

  test('the layout of an earlier visit comes back, and leaving the editor drops the undo', () => {
    localStorage.setItem(
      todayLayoutKey,
      JSON.stringify({ order: ['changed', 'next-up', 'semester', 'due'], hidden: ['semester'] }),
    );
    show(fake());
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))).toEqual([
      'What changed',
      'Next up',
      'Due in the next 7 days',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    fireEvent.click(screen.getByRole('button', { name: 'Hide Next up' }));
    expect(screen.getByRole('button', { name: 'Undo' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();
    // The earlier record is written back in the layout's own form.
    expect(JSON.parse(localStorage.getItem(todayLayoutKey) ?? 'null')).toEqual({
      version: 1,
      cards: [
        { id: 'changed', hidden: false },
        { id: 'next-up', hidden: true },
        { id: 'semester', hidden: true },
        { id: 'due', hidden: false },
      ],
      tiles: [],
    });
  });

  test('moving a section earlier changes the order', () => {
    show(fake());
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    fireEvent.click(screen.getByRole('button', { name: 'Move This semester earlier' }));
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))[0]).toBe('This semester');
  });
});

describe('Today, the week and the semester', () => {
  test('a teaching week shows the week widget with the term detail', () => {
    show(fake());
    const widget = document.querySelector('[data-slot="week-widget"]') as HTMLElement;
    expect(widget.textContent).toContain('Week 2');
    expect(widget.textContent).toContain('of 13');
    expect(within(widget).getByRole('progressbar', { name: 'Week 2 of 13' })).toBeTruthy();
    expect(widget.textContent).toContain('STUVAC in 13 weeks');
  });

  test('no week widget in the mid-semester break', () => {
    const inBreak = new Date(2026, 3, 8, 10);
    render(
      <MemoryRouter>
        <TodayView data={fake({ today: inBreak })} now={inBreak} />
      </MemoryRouter>,
    );
    expect(document.querySelector('[data-slot="week-widget"]')).toBeNull();
  });

  test.each([
    [{ due: 12, minutes: 6 }, 'about 6 min'],
    [{ due: 1, minutes: 1 }, 'about a minute'],
  ])('cards due %j show with their review time', (cards, sub) => {
    revision.useCardsDue = () => cards;
    show(fake());
    const figure = document.querySelector('[data-figure="Cards due"]') as HTMLElement;
    expect(
      within(figure)
        .getByRole('link', { name: String(cards.due) })
        .getAttribute('href'),
    ).toBe('/revise');
    expect(within(figure).getByText(sub)).toBeTruthy();
  });

  test('no cards due leaves the figure out, and the empty sentence stands', () => {
    revision.useCardsDue = () => ({ due: 0, minutes: 0 });
    show(fake());
    expect(document.querySelector('[data-figure="Cards due"]')).toBeNull();
    expect(
      screen.getByText(
        'Your average shows here once a mark is released, and cards to revise once you make a study set.',
      ),
    ).toBeTruthy();
  });

  test('starter questions show only when the assistant can take them', () => {
    show(fake());
    expect(screen.queryByRole('group', { name: 'Ask Vessa' })).toBeNull();
    cleanup();
    const ask = vi.fn();
    assistant.askAssistant = ask;
    show(fake());
    const group = screen.getByRole('group', { name: 'Ask Vessa' });
    fireEvent.click(within(group).getByRole('button', { name: 'Summarise week 2' }));
    expect(ask).toHaveBeenCalledWith('Summarise week 2 of each of my units in five points each');
  });

  test('moves are announced and focus stays on the moved section', () => {
    show(fake());
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    fireEvent.click(screen.getByRole('button', { name: 'Move What changed earlier' }));
    expect(screen.getByRole('status').textContent).toBe('What changed moved to position 3 of 4');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Move What changed earlier' }));
    fireEvent.click(screen.getByRole('button', { name: 'Move Next up later' }));
    fireEvent.click(screen.getByRole('button', { name: 'Hide This semester' }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Undo' }));
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Hide This semester' }));
  });

  test("a feature's Today card joins the sections in its order", () => {
    function Glance() {
      return <p>Deck glance</p>;
    }
    const feature = {
      id: 'revise',
      label: 'Revise',
      group: 'study',
      order: 5,
      path: '/revise',
      routes: [],
      todayCard: { order: 25, Component: Glance },
    } as FeatureDescriptor;
    renderWithFeatures(
      [feature],
      <MemoryRouter>
        <TodayView data={fake()} now={now} />
      </MemoryRouter>,
    );
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))).toEqual([
      'Next up',
      'This semester',
      'Revise',
      'Due in the next 7 days',
      'What changed',
    ]);
    expect(within(screen.getByRole('region', { name: 'Revise' })).getByText('Deck glance')).toBeTruthy();
  });

  test("features' glances are tiles in their order, and can be moved, hidden and brought back", () => {
    const glancing = (id: string, glances: { order: number; label: string; value: string }[]) =>
      ({
        id,
        label: id,
        group: 'plan',
        order: 9,
        path: `/${id}`,
        routes: [],
        useGlance: () => glances,
      }) as FeatureDescriptor;
    renderWithFeatures(
      [
        glancing('deadlines', [{ order: 1, label: 'Due this week', value: '2' }]),
        glancing('brain', [
          { order: 2, label: 'Notes', value: '40' },
          { order: 0, label: 'Inbox', value: '1' },
        ]),
      ],
      <MemoryRouter>
        <TodayView data={fake()} now={now} />
      </MemoryRouter>,
    );
    const tiles = () =>
      [...document.querySelectorAll('[data-slot=glance-tile]')].map(
        (t) => t.querySelector('[data-slot=stat] span')?.textContent,
      );
    expect(tiles()).toEqual(['Inbox', 'Due this week', 'Notes']);
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    fireEvent.click(screen.getByRole('button', { name: 'Move Notes earlier' }));
    expect(tiles()).toEqual(['Inbox', 'Notes', 'Due this week']);
    expect(screen.getByRole('status').textContent).toBe('Notes moved to position 2 of 3');
    expect(document.activeElement?.textContent).toBe('Move Notes earlier');
    fireEvent.click(screen.getByRole('button', { name: 'Hide Inbox' }));
    expect(tiles()).toEqual(['Notes', 'Due this week']);
    fireEvent.click(screen.getByRole('button', { name: 'Undo' }));
    expect(tiles()).toEqual(['Inbox', 'Notes', 'Due this week']);
    expect(screen.getByRole('status').textContent).toBe('Inbox shown again');
    expect(JSON.parse(localStorage.getItem(todayLayoutKey)!).tiles.map((t: { id: string }) => t.id)).toEqual([
      'tile:brain:inbox',
      'tile:brain:notes',
      'tile:deadlines:due-this-week',
    ]);
  });
});

test('Due in the next 7 days lists each item with its unit, weight or hurdle, and due text', () => {
  const a = (id: string, name: string, due: Date, extra: Partial<Assessment> = {}) =>
    ({
      id,
      unit: 'MERQ3243',
      name,
      due: due.toISOString(),
      weight: 30,
      status: 'todo',
      mark: null,
      ai: 'na',
      ...extra,
    }) as Assessment;
  show(
    fake({
      units: [{ code: 'MERQ3243', name: 'Marine Ecology' }] as ZazValue['units'],
      assessments: [
        a('a1', 'Lab report', new Date(2026, 2, 6, 17)),
        a('a2', 'Field quiz', new Date(2026, 2, 5, 9), { hurdle: true }),
        a('a3', 'Late essay', new Date(2026, 2, 1, 9)),
        a('a4', 'Exam', new Date(2026, 3, 20, 9)),
      ],
    }),
  );
  const due = screen.getByRole('region', { name: 'Due in the next 7 days' });
  const rows = within(due)
    .getAllByRole('link')
    .filter((l) => l.getAttribute('href')?.startsWith('/deadlines?id='));
  expect(rows.map((r) => r.getAttribute('href'))).toEqual([
    '/deadlines?id=a3',
    '/deadlines?id=a2',
    '/deadlines?id=a1',
  ]);
  expect(within(rows[1]).getByRole('img', { name: 'MERQ3243' })).toBeTruthy();
  expect(rows[1].textContent).toContain('Hurdle');
  expect(rows[2].textContent).toContain('30%');
  expect(within(due).queryByText(/Exam/)).toBeNull();
});
