/// <reference types="node" />
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { MemoryRouter, useLocation, useNavigationType } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { invalidateNotesIndex } from '../notes';
import type { ZazValue } from '../study/data/ZazProvider';
import { lending, renderWithFeatures } from '../testing/features';
import { readCardStore, resetCardStoreForTests, writeCardStore } from './cardStore';
import { invalidateCardSources } from './cardCache';
import { cardKey, legacySetKey } from './keys';
import { ReviseView } from './RevisePage';
import { readReviseView, startingReview, withScope, withTab, withUnit } from './reviseQuery';
import { addDays, newSchedule } from './schedule';
import { saveStudySet } from './sets';
import type { StudySet } from './studySet';

// Wednesday 18 March 2026.
const now = new Date(2026, 2, 18, 10);
const day = '2026-03-18';

let t: TestVault;
beforeEach(() => {
  t = openTestVault();
  localStorage.clear();
  resetCardStoreForTests();
  invalidateCardSources();
});
afterEach(() => {
  cleanup();
  t.cleanup();
});

const set = (over: Partial<StudySet>): StudySet => ({
  path: null,
  unit: 'MERQ3243',
  title: 'Reef food webs',
  summary: '',
  cards: [],
  questions: [],
  ai: false,
  created: '2026-03-10',
  sources: [],
  ...over,
});

async function file(over: Partial<StudySet>): Promise<StudySet> {
  const saved = await saveStudySet(set(over), day);
  invalidateNotesIndex();
  invalidateCardSources();
  return saved;
}

const fake = (units: string[] = ['MERQ3243', 'BIOL1010']) =>
  ({
    today: now,
    units: units.map((code) => ({ code, name: code })),
    assessments: [],
    timetable: null,
    unitTone: {},
    live: { state: 'live', canvasConfigured: true, vault: { notes: 1 }, desktop: false, ai: false },
    toast: vi.fn(),
  }) as unknown as ZazValue;

let where: { path: string; action: string } = { path: '', action: '' };
function Probe() {
  const loc = useLocation();
  const action = useNavigationType();
  where = { path: `${loc.pathname}${loc.search}`, action };
  return null;
}

const show = (at: string, data = fake()) => {
  renderWithFeatures(
    [],
    <MemoryRouter initialEntries={[at]}>
      <ReviseView zaz={data} />
      <Probe />
    </MemoryRouter>,
  );
  return data;
};

const selectedTab = () => screen.getByRole('tab', { selected: true }).textContent;

describe('the address', () => {
  test.each([
    ['?tab=quiz', { unit: null, tab: 'cards', review: false }],
    ['?tab=plan&unit=XYZ9999', { unit: null, tab: 'plan', review: false }],
    ['?unit=merq3243&tab=coverage&review=1', { unit: 'MERQ3243', tab: 'coverage', review: true }],
    ['?review=yes', { unit: null, tab: 'cards', review: false }],
  ])('%s reads as %o', (query, view) => {
    expect(readReviseView(new URLSearchParams(query), ['MERQ3243', 'BIOL1010'])).toEqual(view);
  });

  test.each([
    [
      'a tab closes the open drawer',
      withTab(new URLSearchParams('set=a.md&unit=X'), 'plan'),
      'unit=X&tab=plan',
    ],
    ['the cards tab leaves tab out', withTab(new URLSearchParams('tab=plan&exam=e1'), 'cards'), ''],
    [
      'a review drops the drawers',
      startingReview(new URLSearchParams('week=3&tab=coverage')),
      'tab=coverage&review=1',
    ],
    ['all units', withUnit(new URLSearchParams('unit=X&tab=plan'), null), 'tab=plan'],
    ['a drawer', withScope(new URLSearchParams('tab=plan'), 'exam', 'e1'), 'tab=plan&exam=e1'],
  ])('%s', (_, query, text) => {
    expect(query.toString()).toBe(text);
  });

  test('an unknown tab shows Cards, an unknown unit all units, and tabs and units add history entries', async () => {
    show('/revise?tab=quiz&unit=XYZ9999');
    expect(selectedTab()).toBe('Cards');
    expect(screen.getByRole('button', { name: 'All units' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('tab', { name: 'Exam plan' }));
    expect(where).toEqual({ path: '/revise?tab=plan&unit=XYZ9999', action: 'PUSH' });
    fireEvent.click(screen.getByRole('button', { name: 'MERQ3243' }));
    expect(where).toEqual({ path: '/revise?tab=plan&unit=MERQ3243', action: 'PUSH' });
    // Pressing the chosen unit again goes back to all units.
    fireEvent.click(screen.getByRole('button', { name: 'MERQ3243' }));
    expect(where.path).toBe('/revise?tab=plan');
  });

  test('with one unit there are no unit chips', () => {
    show('/revise', fake(['MERQ3243']));
    expect(screen.queryByRole('group', { name: 'Unit' })).toBeNull();
  });
});

describe('the review', () => {
  const cards = [
    { front: 'What eats coral?', back: 'Parrotfish and crown-of-thorns starfish.' },
    { front: 'What is a trophic level?', back: 'A step in a food chain.' },
  ];

  test('keys show and grade; a text field, a modifier or a hidden answer never grades', async () => {
    await file({ cards });
    show('/revise');
    fireEvent.click(await screen.findByRole('button', { name: 'Start review' }));
    expect(where).toEqual({ path: '/revise?review=1', action: 'PUSH' });
    const review = screen.getByRole('region', { name: 'Review' });
    expect(within(review).getByText(/^Card 1 of 2 · about a minute left$/)).toBeTruthy();
    const front = () => review.querySelector('[data-slot=review-front]')?.textContent;
    const first = front();

    fireEvent.keyDown(window, { key: '3' });
    expect(review.querySelector('[data-slot=review-back]')).toBeNull();
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(review.querySelector('[data-slot=review-back]')).toBeTruthy();

    const field = document.createElement('input');
    document.body.append(field);
    fireEvent.keyDown(field, { key: '1' });
    fireEvent.keyDown(window, { key: '1', ctrlKey: true });
    fireEvent.keyDown(window, { key: '1', metaKey: true });
    expect(front()).toBe(first);
    field.remove();

    // Again: the card comes back tomorrow, not later in this review.
    fireEvent.keyDown(window, { key: '1' });
    expect(front()).not.toBe(first);
    expect(within(review).getByText(/^Card 2 of 2 /)).toBeTruthy();
    const again = readCardStore()[cardKey('MERQ3243', first!)];
    expect([again.due, again.lapses]).toEqual([addDays(day, 1), 1]);

    fireEvent.keyDown(window, { key: ' ' });
    fireEvent.keyDown(window, { key: '3' });
    expect(within(review).getByText('2 reviewed. That is everything due today.')).toBeTruthy();
    expect(within(review).getByText('The next cards come back on Thu 19 Mar.')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(where.path).toBe('/revise');
    expect(await screen.findByText('2 cards in your deck. The next come back Thu 19 Mar.')).toBeTruthy();
  });

  test('with nothing due the review says so at once', async () => {
    show('/revise?review=1');
    const review = screen.getByRole('region', { name: 'Review' });
    expect(within(review).getByText('Nothing is due right now.')).toBeTruthy();
    expect(within(review).getByText('Each card comes back when it is next due.')).toBeTruthy();
    fireEvent.click(within(review).getByRole('button', { name: 'Back to Revise' }));
    expect(where.path).toBe('/revise');
  });
});

describe('cards to approve', () => {
  test("approving one card makes it due today; the assistant's cards stay out of the queue until then", async () => {
    await file({
      ai: true,
      title: 'Week 03 reefs',
      cards: [
        { front: 'What is a reef?', back: 'A ridge.' },
        { front: 'What is a polyp?', back: 'An animal.' },
      ],
    });
    const data = show('/revise');
    const section = await screen.findByRole('region', { name: 'Cards to approve' });
    expect(within(section).getByText('2 from Week 03 reefs')).toBeTruthy();
    expect(screen.getByText('No cards yet')).toBeTruthy();
    expect(screen.getByText('Nothing due today')).toBeTruthy();
    fireEvent.click(within(section).getAllByRole('button', { name: 'Approve' })[0]);
    expect(data.toast).toHaveBeenLastCalledWith('Card added to your deck');
    expect(readCardStore()[cardKey('MERQ3243', 'What is a reef?')].due).toBe(day);
    await waitFor(() => expect(screen.getByText('card due today')).toBeTruthy());
    expect(
      within(screen.getByRole('region', { name: 'Cards to approve' })).getByText('1 from Week 03 reefs'),
    ).toBeTruthy();
  });

  test("dropping the only card of an assistant set with nothing else in it deletes the set's note", async () => {
    const made = await file({ ai: true, cards: [{ front: 'What is a reef?', back: 'A ridge.' }] });
    const data = show('/revise');
    const section = await screen.findByRole('region', { name: 'Cards to approve' });
    fireEvent.click(within(section).getByRole('button', { name: 'Drop' }));
    await waitFor(() => expect(data.toast).toHaveBeenLastCalledWith('Card dropped'));
    expect(existsSync(join(t.vault, made.path!))).toBe(false);
  });
});

describe('the study-set drawer', () => {
  test('a new front is a new card due today; the old schedule stays under its old key', async () => {
    const made = await file({ cards: [{ front: 'What eats coral?', back: 'Parrotfish.' }] });
    const old = cardKey('MERQ3243', 'What eats coral?');
    writeCardStore({ [old]: { ...newSchedule(day), due: '2026-05-01', interval: 44, reps: 5 } });
    const data = show(`/revise?set=${encodeURIComponent(made.path!)}`);
    const drawer = await screen.findByRole('complementary', { name: 'Study set' });
    expect(within(drawer).getByText('Next on 2026-05-01')).toBeTruthy();
    fireEvent.click(within(drawer).getByRole('button', { name: 'Edit card 1' }));
    fireEvent.change(within(drawer).getByRole('textbox', { name: 'Card 1 question' }), {
      target: { value: 'Which fish eat coral?' },
    });
    fireEvent.click(within(drawer).getByRole('button', { name: 'Done' }));
    expect(within(drawer).getByText('New, due today')).toBeTruthy();
    fireEvent.click(within(drawer).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(data.toast).toHaveBeenLastCalledWith('Study set saved'));
    const store = readCardStore();
    expect(store[cardKey('MERQ3243', 'Which fish eat coral?')].due).toBe(day);
    expect(store[old].interval).toBe(44);
  });

  test("deleting a set keeps the schedules of cards the student's other set shares", async () => {
    const shared = { front: 'What eats coral?', back: 'Parrotfish.' };
    const gone = await file({ title: 'Reefs one', cards: [shared, { front: 'Only here?', back: 'Yes.' }] });
    await file({ title: 'Reefs two', cards: [shared] });
    const keep = cardKey('MERQ3243', shared.front);
    const lose = cardKey('MERQ3243', 'Only here?');
    const older = legacySetKey(gone.path!, shared.front);
    writeCardStore({
      [keep]: newSchedule('2026-04-01'),
      [lose]: newSchedule('2026-04-01'),
      [older]: newSchedule(day),
    });
    const data = show(`/revise?set=${encodeURIComponent(gone.path!)}`);
    const drawer = await screen.findByRole('complementary', { name: 'Study set' });
    fireEvent.click(within(drawer).getByRole('button', { name: 'Delete set' }));
    expect(within(drawer).getByText('Delete 2 cards and the file?')).toBeTruthy();
    fireEvent.click(within(drawer).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(data.toast).toHaveBeenLastCalledWith('Study set deleted'));
    expect(Object.keys(readCardStore())).toEqual([keep]);
    await waitFor(() => expect(where).toEqual({ path: '/revise', action: 'REPLACE' }));
  });

  test('changing the tab closes the open set', async () => {
    const made = await file({ cards: [{ front: 'What eats coral?', back: 'Parrotfish.' }] });
    show(`/revise?set=${encodeURIComponent(made.path!)}`);
    await screen.findByRole('complementary', { name: 'Study set' });
    await act(async () => fireEvent.click(screen.getByRole('tab', { name: 'Practice' })));
    expect(where.path).toBe('/revise?tab=practice');
    expect(screen.queryByRole('complementary', { name: 'Study set' })).toBeNull();
  });
});

describe('the coverage tab', () => {
  test("a week named in the address opens in the frame's drawer, and closing it replaces the entry", async () => {
    t.put(
      'MERQ3243/Lectures/Week 03/notes.md',
      '# Reefs\n\nCoral polyps build reefs from calcium carbonate.\n',
    );
    invalidateNotesIndex();
    show('/revise?tab=coverage&unit=MERQ3243&week=3');
    const drawer = await screen.findByRole('complementary', { name: 'Week details' });
    expect(within(drawer).getByText('Week 03')).toBeTruthy();
    expect(within(drawer).getByRole('button', { name: 'Open notes' })).toBeTruthy();
    // Without the platform's files there is nothing to save.
    expect(within(drawer).queryByRole('button', { name: 'Save Canvas files' })).toBeNull();
    fireEvent.click(within(drawer).getByRole('button', { name: 'Close' }));
    expect(where).toEqual({ path: '/revise?tab=coverage&unit=MERQ3243', action: 'REPLACE' });
  });
});

describe('the exam plan tab', () => {
  test("with a unit chosen only that unit's exams are planned", () => {
    const data = fake();
    (data as unknown as { assessments: object[] }).assessments = [
      {
        id: 'x1',
        unit: 'MERQ3243',
        name: 'Final exam',
        kind: 'exam',
        due: new Date(2026, 3, 20, 9).toISOString(),
        weight: 50,
        status: 'todo',
      },
      {
        id: 'x2',
        unit: 'BIOL1010',
        name: 'Final exam',
        kind: 'exam',
        due: new Date(2026, 3, 21, 9).toISOString(),
        weight: 50,
        status: 'todo',
      },
    ];
    renderWithFeatures(
      [
        lending({
          studyBlockStore: {
            allStudyBlocks: () => [],
            applyExamPlan: () => true,
            readSkippedExamPlans: () => new Set(),
            exportCalendar: async () => 'saved',
          },
        }),
      ],
      <MemoryRouter initialEntries={['/revise?tab=plan&unit=BIOL1010']}>
        <ReviseView zaz={data} />
      </MemoryRouter>,
    );
    const card = screen.getByRole('region', { name: 'Exam plan' });
    expect(within(card).getByRole('checkbox', { name: 'Plan for BIOL1010 Final exam' })).toBeTruthy();
    expect(within(card).queryByRole('checkbox', { name: 'Plan for MERQ3243 Final exam' })).toBeNull();
  });
});
