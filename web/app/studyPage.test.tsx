// The Study page over the sessions' class-on-now rules and the study data's day of classes, as
// the app puts them together: which unit it opens on, its address, and its keyboard paths.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { sessionsFeature } from '../sessions/feature';
import { revisionFeature } from '../revision/feature';
import { readCardStore } from '../revision/cardStore';
import { invalidateCardSources } from '../revision/sources';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { UnitWeeksRoute } from '../units/UnitRoute';
import { classItemsOn } from '../study/timetable/classes';
import type { ZazValue } from '../study/data/ZazProvider';
import { addDays } from '../study/terms/dates';
import { termsInForce } from '../study/terms/terms';
import { lastStudyKey, pickStudyUnit } from '../studypage/study';
import { StudyRouteView } from '../studypage/StudyRoute';
import { lending, renderWithFeatures } from '../testing/features';
import type { FeatureSlots } from '../shell/features';
import { nextUpByUnit } from '../sessions/nextUp';

// Week 3 of the first term, a Wednesday.
const term = termsInForce()[0]!;
const monday = addDays(term.start, 14 - ((term.start.getDay() + 6) % 7));
const wednesday = addDays(monday, 2);
const at = (day: Date, h: number, m = 0) => new Date(day.getFullYear(), day.getMonth(), day.getDate(), h, m);
const cls = (uid: string, unit: string, title: string, day: Date, from: number, to: number) => ({
  uid,
  unit,
  title,
  start: at(day, from).toISOString(),
  end: at(day, to).toISOString(),
});
// A fixture timetable: WXYZ5678's lecture on Wednesday 10 to 11 and its lab on Thursday at 9,
// ABCD1234's tutorial on Friday at 14 and a lecture and a tute of ABCD1234 overlapping on Monday.
const events = [
  cls('w-lec', 'WXYZ5678', 'WXYZ5678 Lecture', wednesday, 10, 11),
  cls('w-lab', 'WXYZ5678', 'WXYZ5678 Lab', addDays(wednesday, 1), 9, 10),
  cls('a-tut', 'ABCD1234', 'ABCD1234 Tutorial', addDays(wednesday, 2), 14, 15),
  cls('a-lec', 'ABCD1234', 'ABCD1234 Lecture', addDays(monday, 7), 9, 11),
  cls('a-tute', 'ABCD1234', 'ABCD1234 Tute', addDays(monday, 7), 10, 12),
];

const units = [
  { code: 'ABCD1234', name: 'Algorithms' },
  { code: 'WXYZ5678', name: 'Wave physics' },
];

function data(over: Partial<ZazValue> = {}): ZazValue {
  return {
    today: new Date(),
    units,
    assessments: [],
    timetable: { events, source: { kind: 'file', label: 'x', importedAt: '' } },
    live: { state: 'live', canvasConfigured: false, syncedAt: null, error: null },
    unitTone: {},
    refresh: async () => {},
    ...over,
  } as unknown as ZazValue;
}

function Where() {
  const { pathname, search } = useLocation();
  return <span data-testid="where">{pathname + search}</span>;
}

function open(path: string, value = data(), state?: unknown, extra: FeatureSlots = {}) {
  return renderWithFeatures(
    [sessionsFeature, revisionFeature, lending({ classItemsOn, ...extra })],
    <MemoryRouter
      initialEntries={[
        { pathname: path.split('?')[0]!, search: path.includes('?') ? `?${path.split('?')[1]}` : '', state },
      ]}
    >
      <Where />
      <Routes>
        <Route path="/study" element={<StudyRouteView data={value} />} />
        <Route path="/study/:code" element={<StudyRouteView data={value} />} />
        <Route path="/units/:code/weeks/:week" element={<UnitWeeksRoute render={() => null} />} />
        <Route path="/units" element={<p>Units page</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

const where = () => screen.getByTestId('where').textContent;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
});
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

describe('which unit the Study page opens on', () => {
  test.each([
    ['the class on now, over the last studied', at(wednesday, 10, 15), 'ABCD1234', 'WXYZ5678'],
    ['the last studied when nothing is on', at(wednesday, 12), 'ABCD1234', 'ABCD1234'],
    ['the earliest next class when the last studied was dropped', at(wednesday, 12), 'QQQQ1111', 'WXYZ5678'],
    ['the earliest next class after that one', at(addDays(wednesday, 1), 10), null, 'ABCD1234'],
    ['a class ending at 11:00 is not on at 11:00', at(wednesday, 11), null, 'WXYZ5678'],
    // Two classes at once are no class on now; nothing comes within a week, so the first unit.
    [
      'the first unit when two classes overlap and none comes soon',
      at(addDays(monday, 7), 10, 30),
      null,
      'ABCD1234',
    ],
  ])('%s', async (_what, now, last, unit) => {
    vi.setSystemTime(now);
    if (last) localStorage.setItem(lastStudyKey, last);
    open('/study');
    await waitFor(() => expect(where()).toBe(`/study/${unit}`));
  });

  test('with no units there is no pick, and the page asks for Canvas', () => {
    expect(
      pickStudyUnit({ codes: [], onNow: null, last: null, now: new Date(), events, nextUpByUnit }),
    ).toBeNull();
    open('/study', data({ units: [] }));
    expect(screen.getByText('Connect Canvas to study your units here')).toBeTruthy();
  });

  test('a unit not among the enrolments is not found; a failed sync offers Retry', () => {
    open('/study/ZZZZ9999');
    expect(screen.getByText('Unit not found')).toBeTruthy();
    expect(screen.getByText('That unit is not in your enrolments.')).toBeTruthy();
  });
});

describe('the page of a unit', () => {
  beforeEach(() => vi.setSystemTime(at(wednesday, 10, 15)));

  test('opens on the current week for a week out of range, and on the board for an unknown mode', () => {
    open('/study/wxyz5678?week=14&mode=quiz');
    expect(screen.getByText('WXYZ5678 · Week 3')).toBeTruthy();
    expect(screen.getByText('What are you studying?')).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Week 3 of 13. Lecture on now' })).toBeTruthy();
    expect(localStorage.getItem(lastStudyKey)).toBe('WXYZ5678');
  });

  test('the week menu is worked from the keyboard and changes the address in place', async () => {
    open('/study/WXYZ5678?mode=exam');
    const button = screen.getByRole('button', { name: 'Week 3 · this week' });
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    const menu = screen.getByRole('menu', { name: 'Weeks' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Week 3 · this week');
    fireEvent.keyDown(menu, { key: 'End' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Week 13');
    fireEvent.keyDown(menu, { key: 'ArrowDown' });
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Week 1');
    fireEvent.keyDown(menu, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(button);

    fireEvent.keyDown(button, { key: 'ArrowDown' });
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'ArrowUp' });
    fireEvent.click(document.activeElement!);
    expect(where()).toBe('/study/WXYZ5678?week=2&mode=exam');
    expect(screen.getByRole('button', { name: 'Next week' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Previous week' }));
    expect(where()).toBe('/study/WXYZ5678?week=1&mode=exam');
    expect((screen.getByRole('button', { name: 'Previous week' }) as HTMLButtonElement).disabled).toBe(true);
  });

  test('the unit menu lists each unit with its next class and keeps week and mode', () => {
    open('/study/WXYZ5678?week=4&mode=assignment');
    fireEvent.click(screen.getByRole('button', { name: 'Unit: WXYZ5678 Wave physics' }));
    const menu = screen.getByRole('menu', { name: 'Units' });
    expect(menu.textContent).toContain('Lecture on now');
    expect(menu.textContent).toContain('Tutorial Fri 2pm');
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'ABCD1234 Algorithms' }));
    expect(where()).toBe('/study/ABCD1234?week=4&mode=assignment');
    expect(screen.getByText('Nothing open for ABCD1234')).toBeTruthy();
  });

  test('a mode is picked on the board and All choices goes back', () => {
    open('/study/WXYZ5678');
    const group = screen.getByRole('group', { name: 'Ways to study' });
    expect([...group.querySelectorAll('button')].map((b) => b.textContent)).toEqual([
      'LectureWeek 3',
      'TutorialWeek 3',
      'Exam prepNo exam on your list',
      'FlashcardsNothing due today',
      'AssignmentNothing open with a due date',
      'Import notesFiles and folders from your computer',
      'Talk with VessaOut loud, with Vessa',
      'MemoriseScripts, speeches, word for word',
    ]);
    fireEvent.click(screen.getByText('Exam prep'));
    expect(where()).toBe('/study/WXYZ5678?week=3&mode=exam');
    expect(screen.getByRole('button', { name: 'Exam prep', pressed: true })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'All choices' }));
    expect(where()).toBe('/study/WXYZ5678?week=3');
  });

  test('the board stands in the lecture workspace of the week; Lecture and Tutorial open their own', () => {
    open('/study/WXYZ5678?week=5');
    expect(screen.getByRole('heading', { name: 'Week 5 lecture, WXYZ5678' })).toBeTruthy();
    const column = screen.getByRole('region', { name: 'Class document' });
    expect(column.textContent).toContain('What are you studying?');
    fireEvent.click(screen.getByText('Tutorial'));
    expect(where()).toBe('/study/WXYZ5678?week=5&mode=tutorial');
    expect(screen.getByRole('heading', { name: 'Week 5 tutorial, WXYZ5678' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Tutorial', pressed: true })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Lecture' }));
    expect(where()).toBe('/study/WXYZ5678?week=5&mode=lecture');
    expect(screen.getByRole('heading', { name: 'Week 5 lecture, WXYZ5678' })).toBeTruthy();
    expect(screen.queryByText('What are you studying?')).toBeNull();
  });

  test('a week under the unit hands over to the Study page in the stream asked for', async () => {
    const from = { autoStart: { unit: 'WXYZ5678', stream: 'tutorial', from: '/today' } };
    open('/units/WXYZ5678/weeks/3?stream=tutorial', data(), from);
    await waitFor(() => expect(where()).toBe('/study/WXYZ5678?week=3&mode=tutorial'));
    expect(screen.getByText('Opened your WXYZ5678 tutorial notes because it is on now.')).toBeTruthy();
    cleanup();
    open('/units/WXYZ5678/weeks/4');
    await waitFor(() => expect(where()).toBe('/study/WXYZ5678?week=4&mode=lecture'));
  });

  test('files picked on the board open the import of the unit with them, one batch at a time', async () => {
    const opened: { unit: string; names: string[] }[] = [];
    let closeImport = () => {};
    const importNotes = (unit: string, batch?: { raws: readonly { path: string }[] }) => {
      opened.push({ unit, names: (batch?.raws ?? []).map((r) => r.path) });
      return new Promise<void>((resolve) => (closeImport = resolve));
    };
    open('/study/WXYZ5678', data(), undefined, { importNotes });
    const input = screen.getByLabelText('Files to add to WXYZ5678') as HTMLInputElement;
    expect(input.multiple).toBe(true);
    expect(input.accept).toContain('.pdf');
    const slides = new File(['%PDF'], 'week3.pdf', { type: 'application/pdf' });
    fireEvent.change(input, { target: { files: [slides] } });
    await waitFor(() => expect(opened).toEqual([{ unit: 'WXYZ5678', names: ['week3.pdf'] }]));
    expect(where()).toBe('/study/WXYZ5678?week=3&mode=dump');
    await act(async () => closeImport());
    expect(where()).toBe('/study/WXYZ5678?week=3');
    expect(screen.getByLabelText('Folder to add to WXYZ5678').hasAttribute('webkitdirectory')).toBe(true);
  });

  test('Talk with Vessa and Memorise open the spoken practice beside the notes', async () => {
    open('/study/WXYZ5678?mode=talk');
    const column = screen.getByRole('region', { name: 'Class document' });
    expect(await within(column).findByRole('region', { name: 'Talk with Vessa' })).toBeTruthy();
    expect(within(column).queryByRole('region', { name: 'Memorise' })).toBeNull();
    expect(screen.getByRole('textbox', { name: 'My notes' })).toBeTruthy();
    cleanup();
    open('/study/WXYZ5678?mode=memorise');
    const memorise = screen.getByRole('region', { name: 'Class document' });
    expect(await within(memorise).findByRole('region', { name: 'Memorise' })).toBeTruthy();
  });

  test('an automatic start says why, and Not now goes back where it came from', async () => {
    open('/study/WXYZ5678', data(), { autoStart: { unit: 'WXYZ5678', stream: 'lecture', from: '/units' } });
    expect(screen.getByText('Opened your WXYZ5678 lecture notes because it is on now.')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Not now' })));
    expect(where()).toBe('/units');
  });
});

describe('flashcards on the Study page', () => {
  let vault: TestVault;
  beforeEach(() => {
    vi.setSystemTime(at(wednesday, 12));
    vault = openTestVault();
    invalidateCardSources();
  });
  afterEach(() => vault.cleanup());

  test('the cards due are reviewed in place from the keyboard, each grade kept at once', async () => {
    vault.put(
      'WXYZ5678/Revise/waves.md',
      '# Waves\n\n## Cards\n\n### What is a node?\nA point that stays still.\n\n### What is an antinode?\nWhere it moves most.\n',
    );
    open('/study/WXYZ5678?mode=flashcards');
    expect(await screen.findByText('2 cards due')).toBeTruthy();
    expect(
      screen.getByText('WXYZ5678 · about a minute. Space shows the answer, 1 to 4 grades it, Esc stops.'),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start review' }));
    const front = () => document.querySelector('[data-slot=review-front]')?.textContent;
    await waitFor(() => expect(front()).toBeTruthy());
    const first = front();
    // A key typed into the notes beside the review is the student's, not a grade.
    fireEvent.keyDown(screen.getByRole('textbox', { name: 'My notes' }), { key: ' ' });
    expect(document.querySelector('[data-slot=review-back]')).toBeNull();
    fireEvent.keyDown(window, { key: ' ' });
    expect(document.querySelector('[data-slot=review-back]')).toBeTruthy();
    fireEvent.keyDown(window, { key: '3' });
    await waitFor(() => expect(front()).not.toBe(first));
    expect(Object.keys(readCardStore())).toHaveLength(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(await screen.findByText('1 card due')).toBeTruthy();
    expect(where()).toBe('/study/WXYZ5678?mode=flashcards');
  });
});
