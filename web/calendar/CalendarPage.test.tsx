import { cleanup, fireEvent, screen, within, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ZazValue } from '../study/data/ZazProvider';
import type { TimetableEvent } from '../study/timetable/ics';
import type { ExamSlots } from '../shell/contracts/exams';
import type { RevisionSlots, SuggestedBlock } from '../shell/contracts/revision';
import { CalendarView, readHiddenLayers, weekRangeText } from './CalendarPage';
import { allStudyBlocks, saveStudyBlock } from './studyBlocks';
import { saveFailedText } from '../ui/settingsToast';
import { whileStorageIsFull } from '../testing/fullStorage';

// What the areas lend in these tests; the registry is built from them when a test renders.
const exams: ExamSlots = {};
const revision: RevisionSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...exams, ...revision })], ui, options);

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  delete revision.suggestStudyBlocks;
  delete exams.examSchedule;
});

// Wednesday of teaching week 2.
const now = new Date(2026, 2, 4, 10);

const ev = (
  uid: string,
  day: number,
  from: number,
  to: number,
  title: string,
  where = '',
): TimetableEvent => ({
  uid,
  start: new Date(2026, 2, day, from).toISOString(),
  end: new Date(2026, 2, day, to).toISOString(),
  title,
  unit: 'MERQ3243',
  ...(where ? { where } : {}),
});

const assessment = (id: string, name: string, due: Date | null, extra: object = {}) => ({
  id,
  unit: 'MERQ3243',
  name,
  due: due ? due.toISOString() : null,
  weight: 20,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...extra,
});

const fake = (over: Partial<ZazValue> = {}) =>
  ({
    today: now,
    units: [{ code: 'MERQ3243', name: 'Marine Ecology' }],
    assessments: [assessment('a1', 'Essay', new Date(2026, 2, 5, 9, 0))],
    timetable: null,
    unitTone: {},
    live: { state: 'live', timetableError: null },
    toast: vi.fn(),
    ...over,
  }) as unknown as ZazValue;

const withClasses = (events: TimetableEvent[]) => ({ events, source: { kind: 'file', label: 'x' } });

const show = (data: ZazValue) =>
  render(
    <MemoryRouter>
      <CalendarView data={data} now={now} />
    </MemoryRouter>,
  );

describe('Calendar page, week view', () => {
  test('week range texts, with the year when the Sunday lies in the next one', () => {
    expect(weekRangeText(new Date(2026, 2, 2), now)).toBe('2 to 8 Mar');
    expect(weekRangeText(new Date(2026, 2, 30), now)).toBe('30 Mar to 5 Apr');
    expect(weekRangeText(new Date(2026, 11, 28), new Date(2026, 11, 30))).toBe('28 Dec to 3 Jan 2027');
  });

  test('shows deadline chips, hides a layer and keeps it hidden', () => {
    show(fake());
    expect(screen.getByText('2 to 8 Mar · Week 2')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'MERQ3243 Essay, due Thu 5 Mar, 9:00' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Deadlines' }));
    expect(screen.queryByRole('button', { name: /MERQ3243 Essay/ })).toBeNull();
    expect([...readHiddenLayers()]).toEqual(['canvas']);
    expect(screen.getByText('No classes yet')).toBeTruthy();
  });

  test('a dated exam of the exam schedule shows on its own day, not on its platform due date', () => {
    const data = fake({
      assessments: [
        assessment('x1', 'Final exam', new Date(2026, 2, 5, 9), { kind: 'exam' }),
      ] as unknown as ZazValue['assessments'],
    });
    exams.examSchedule = ({ assessments }) => [
      {
        assessment: assessments[0],
        at: new Date(2026, 2, 6, 13, 30).toISOString(),
        dated: true,
        source: 'timetable',
      },
    ];
    show(data);
    const chip = screen.getByRole('button', { name: 'MERQ3243 Final exam, due Fri 6 Mar, 13:30' });
    expect(chip.closest('[data-slot="day-head"]')?.textContent).toContain('Fri 6');
    expect(screen.getAllByRole('button', { name: /Final exam/ })).toHaveLength(1);
  });

  test('removing an exam-plan block says so and skips it; a refused write keeps it and says so', () => {
    saveStudyBlock('MERQ3243', {
      id: 'exam:a1:2026-03-04',
      date: '2026-03-04',
      start: '14:00',
      end: '15:30',
      unit: 'MERQ3243',
      title: 'Past paper',
      why: 'Exam soon',
      source: 'exam',
      assessmentId: 'a1',
    });
    const data = fake();
    show(data);
    const remove = () =>
      fireEvent.click(screen.getByRole('button', { name: 'Remove MERQ3243 Past paper, 14:00 to 15:30' }));
    whileStorageIsFull(remove);
    expect(data.toast).toHaveBeenLastCalledWith(saveFailedText);
    expect(allStudyBlocks()).toHaveLength(1);
    remove();
    expect(data.toast).toHaveBeenLastCalledWith('MERQ3243 exam plan block removed');
    expect(allStudyBlocks()).toEqual([]);
  });

  test('the import hero opens the timetable import in place', () => {
    show(fake());
    fireEvent.click(screen.getByRole('button', { name: 'Import timetable' }));
    expect(screen.queryByText('No classes yet')).toBeNull();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });
});

describe('Plan my week', () => {
  const suggested = (id: string, date: string, start: string, end: string): SuggestedBlock => ({
    id,
    unit: 'MERQ3243',
    assessmentId: 'a1',
    date,
    start,
    end,
    title: 'Prep Essay',
    why: 'Due tomorrow, worth 20%',
  });

  test('without a suggestion it says there is nothing to suggest', () => {
    const data = fake({ timetable: withClasses([]) as unknown as ZazValue['timetable'] });
    show(data);
    fireEvent.click(screen.getByRole('button', { name: 'Plan my week' }));
    expect(data.toast).toHaveBeenCalledWith(
      'Nothing to suggest. No open deadline this week fits the hours you have free',
    );
    expect(screen.queryByRole('region', { name: 'Suggested study blocks' })).toBeNull();
  });

  test('shows, accepts one, skips one and accepts the rest', () => {
    localStorage.setItem('lumora-calendar-hidden', JSON.stringify({ study: true }));
    const input = vi.fn();
    revision.suggestStudyBlocks = (i) => {
      input(i);
      return [
        suggested('s1', '2026-03-04', '16:00', '17:30'),
        suggested('s2', '2026-03-05', '10:00', '11:00'),
        suggested('s3', '2026-03-06', '10:00', '11:30'),
        suggested('s4', '2026-03-07', '10:00', '11:30'),
      ];
    };
    const data = fake({ timetable: withClasses([]) as unknown as ZazValue['timetable'] });
    show(data);
    fireEvent.click(screen.getByRole('button', { name: 'Plan my week' }));
    expect(input.mock.calls[0][0].from).toEqual(new Date(2026, 2, 2));
    expect(input.mock.calls[0][0].assessments[0]).toEqual({
      id: 'a1',
      unit: 'MERQ3243',
      name: 'Essay',
      due: new Date(2026, 2, 5, 9).toISOString(),
      weight: 20,
      status: 'todo',
      kind: undefined,
    });
    // The hidden Study blocks layer comes back so the dashed blocks show.
    expect(readHiddenLayers().has('study')).toBe(false);
    const region = screen.getByRole('region', { name: 'Suggested study blocks' });
    expect(within(region).getByText('Wed 4 Mar, 16:00 to 17:30')).toBeTruthy();
    expect(within(region).getByText('1 of 4, 5.5 hours')).toBeTruthy();
    expect(
      screen.getByRole('button', {
        name: 'Suggested: MERQ3243 Prep Essay, 10:00 to 11:00. Due tomorrow, worth 20%',
      }),
    ).toBeTruthy();

    fireEvent.click(within(region).getByRole('button', { name: 'Accept' }));
    expect(data.toast).toHaveBeenLastCalledWith('Study block added');
    expect(allStudyBlocks().map((e) => [e.block.id, e.block.source, e.block.assessmentId])).toEqual([
      ['s1', 'week', 'a1'],
    ]);
    expect(within(region).getByText('1 of 3, 4 hours')).toBeTruthy();
    expect(within(region).getByText('Thu 5 Mar, 10:00 to 11:00')).toBeTruthy();

    // Pressing a dashed block selects it.
    fireEvent.click(
      screen.getAllByRole('button', { name: /^Suggested: MERQ3243 Prep Essay, 10:00 to 11:30/ })[0],
    );
    expect(within(region).getByText(/^2 of 3/)).toBeTruthy();
    fireEvent.click(within(region).getByRole('button', { name: 'Skip' }));
    expect(within(region).getByText(/^2 of 2/)).toBeTruthy();

    fireEvent.click(within(region).getByRole('button', { name: 'Accept all 2' }));
    expect(data.toast).toHaveBeenLastCalledWith('2 study blocks added');
    expect(allStudyBlocks().map((e) => e.block.id)).toEqual(['s1', 's2', 's4']);
    expect(screen.queryByRole('region', { name: 'Suggested study blocks' })).toBeNull();
  });

  test('a full storage keeps the suggestions and says nothing was added', () => {
    revision.suggestStudyBlocks = () => [
      suggested('s1', '2026-03-04', '16:00', '17:30'),
      suggested('s2', '2026-03-05', '10:00', '11:00'),
    ];
    const data = fake({ timetable: withClasses([]) as unknown as ZazValue['timetable'] });
    show(data);
    fireEvent.click(screen.getByRole('button', { name: 'Plan my week' }));
    const region = screen.getByRole('region', { name: 'Suggested study blocks' });
    for (const name of ['Accept', 'Accept all 2']) {
      whileStorageIsFull(() => fireEvent.click(within(region).getByRole('button', { name })));
      expect(data.toast).toHaveBeenLastCalledWith(saveFailedText);
      expect(allStudyBlocks()).toEqual([]);
      expect(within(region).getByText(/^1 of 2/)).toBeTruthy();
    }
    fireEvent.click(within(region).getByRole('button', { name: 'Accept all 2' }));
    expect(data.toast).toHaveBeenLastCalledWith('2 study blocks added');
    expect(allStudyBlocks().map((e) => e.block.id)).toEqual(['s1', 's2']);
  });

  test('moving to another week clears the suggestions, and a past week cannot be planned', () => {
    revision.suggestStudyBlocks = () => [suggested('s1', '2026-03-04', '16:00', '17:30')];
    show(fake({ timetable: withClasses([]) as unknown as ZazValue['timetable'] }));
    fireEvent.click(screen.getByRole('button', { name: 'Plan my week' }));
    expect(screen.getByRole('region', { name: 'Suggested study blocks' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Previous week' }));
    expect(screen.queryByRole('region', { name: 'Suggested study blocks' })).toBeNull();
    expect((screen.getByRole('button', { name: 'Plan my week' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('Calendar popovers', () => {
  test('a class shows its time, location and study link; an online class has no map', async () => {
    show(
      fake({
        timetable: withClasses([
          ev('c1', 4, 14, 16, 'MERQ3243 Tutorial', 'Room 204'),
          ev('c2', 5, 9, 10, 'MERQ3243 Lecture', 'Online via Zoom'),
        ]) as unknown as ZazValue['timetable'],
      }),
    );
    const blocks = document.querySelectorAll('[data-slot="class-block"]');
    fireEvent.click(blocks[0]);
    const pop = await screen.findByRole('dialog', { name: 'MERQ3243 MERQ3243 Tutorial' });
    expect(within(pop).getByText('Marine Ecology')).toBeTruthy();
    expect(within(pop).getByText('Wed 4 Mar, 14:00 to 16:00, 2 hours')).toBeTruthy();
    expect(within(pop).getByText('Room 204')).toBeTruthy();
    expect(within(pop).getByRole('button', { name: 'Open in Maps' })).toBeTruthy();
    const study = within(pop).getByRole('link', { name: 'Study this week' });
    expect(study.getAttribute('href')).toBe('/study/MERQ3243?week=2&mode=tutorial');
    expect(study.getAttribute('title')).toBe('MERQ3243, week 2, in Study');
    fireEvent.keyDown(pop, { key: 'Escape' });

    fireEvent.click(document.querySelectorAll('[data-slot="class-block"]')[1]);
    const online = await screen.findByRole('dialog', { name: 'MERQ3243 MERQ3243 Lecture' });
    expect(within(online).getByRole('button', { name: 'Copy location' })).toBeTruthy();
    expect(within(online).queryByRole('button', { name: 'Open in Maps' })).toBeNull();
  });

  test('a class without a location says so', async () => {
    show(
      fake({ timetable: withClasses([ev('c1', 4, 14, 15, 'Seminar')]) as unknown as ZazValue['timetable'] }),
    );
    fireEvent.click(document.querySelector('[data-slot="class-block"]')!);
    expect(await screen.findByText('The timetable has no location for this class.')).toBeTruthy();
  });

  test('a deadline chip shows when it is due, what it is worth and where to open it', async () => {
    show(
      fake({
        assessments: [
          assessment('a1', 'Essay', new Date(2026, 2, 5, 9), { hurdle: true, ai: 'no' }),
        ] as unknown as ZazValue['assessments'],
      }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'MERQ3243 Essay, due Thu 5 Mar, 9:00' }));
    const pop = await screen.findByRole('dialog', { name: 'MERQ3243 Essay' });
    expect(within(pop).getByText('Due Thu 5 Mar, 9:00 (tomorrow)')).toBeTruthy();
    expect(within(pop).getByText('20% of the unit, a hurdle')).toBeTruthy();
    expect(within(pop).getByText('AI is not allowed')).toBeTruthy();
    expect(within(pop).getByText('Not started')).toBeTruthy();
    expect(within(pop).getByRole('link', { name: 'Open in Deadlines' }).getAttribute('href')).toBe(
      '/deadlines?id=a1',
    );
  });

  test('a study block names what it prepares for', async () => {
    saveStudyBlock('MERQ3243', {
      id: 'b1',
      date: '2026-03-04',
      start: '16:00',
      end: '17:30',
      unit: 'MERQ3243',
      title: 'Prep Essay',
      why: 'Due tomorrow',
      source: 'week',
      assessmentId: 'a1',
    });
    show(fake());
    fireEvent.click(
      within(document.querySelector('[data-slot="study-block"]') as HTMLElement).getAllByRole('button')[0],
    );
    const pop = await screen.findByRole('dialog', { name: 'MERQ3243 Prep Essay' });
    expect(within(pop).getByText('Study block · Wed 4 Mar, 16:00 to 17:30, 1 hour 30 minutes')).toBeTruthy();
    expect(within(pop).getByText('Due tomorrow')).toBeTruthy();
    expect(within(pop).getByText('Preparing for Essay')).toBeTruthy();
    expect(within(pop).getByText('Due Thu 5 Mar, 9:00 (tomorrow)')).toBeTruthy();
    expect(within(pop).getByText('20% of the unit')).toBeTruthy();
  });
});

describe('Calendar page, month view', () => {
  test('draws the month from the Monday before the 1st, with markers, chips and counts', () => {
    saveStudyBlock('MERQ3243', {
      id: 'b1',
      date: '2026-03-09',
      start: '10:00',
      end: '11:00',
      unit: 'MERQ3243',
      title: 'Prep',
      why: 'x',
      source: 'week',
    });
    const data = fake({
      assessments: [
        assessment('a1', 'Essay', new Date(2026, 2, 9, 9)),
        assessment('a2', 'Quiz 1', new Date(2026, 2, 9, 12)),
        assessment('a3', 'Quiz 2', new Date(2026, 2, 9, 15)),
      ] as unknown as ZazValue['assessments'],
      timetable: withClasses([
        ev('c1', 9, 9, 10, 'Lecture'),
        ev('c2', 9, 14, 15, 'Tutorial'),
      ]) as unknown as ZazValue['timetable'],
    });
    show(data);
    fireEvent.click(screen.getByRole('tab', { name: 'Month' }));
    expect(screen.getByText('March 2026')).toBeTruthy();
    const cells = screen.getAllByRole('gridcell');
    // 23 Feb to 5 Apr: six weeks.
    expect(cells).toHaveLength(42);
    expect(cells[0].getAttribute('data-day')).toBe('2026-02-23');
    expect(cells[41].getAttribute('data-day')).toBe('2026-04-05');

    const monday9 = cells.find((c) => c.getAttribute('data-day') === '2026-03-09')!;
    expect(
      within(monday9)
        .getByRole('button', { name: /^Monday 9 March/ })
        .getAttribute('aria-label'),
    ).toBe('Monday 9 March. Week 3. 2 classes, 1 study. Opens that week.');
    expect(within(monday9).getAllByRole('button', { name: /due Mon 9 Mar/ })).toHaveLength(2);
    expect(within(monday9).getByText('and 1 more')).toBeTruthy();

    const today = cells.find((c) => c.getAttribute('data-day') === '2026-03-04')!;
    expect(within(today).getAllByRole('button')[0].getAttribute('aria-label')).toBe(
      'Wednesday 4 March, today. Opens that week.',
    );
    // The mid-semester break is shaded and marked on its Monday.
    const breakMonday = cells.find((c) => c.getAttribute('data-day') === '2026-04-06');
    expect(breakMonday).toBeUndefined();
    fireEvent.click(screen.getByRole('button', { name: 'Next month' }));
    const april = screen.getAllByRole('gridcell');
    const brk = april.find((c) => c.getAttribute('data-day') === '2026-04-06')!;
    expect(brk.getAttribute('data-shaded')).toBe('true');
    expect(within(brk).getAllByRole('button')[0].getAttribute('aria-label')).toBe(
      'Monday 6 April. Break. Opens that week.',
    );

    // Pressing a cell opens its week.
    fireEvent.click(within(brk).getAllByRole('button')[0]);
    expect(screen.getByText('6 to 12 Apr · Mid-semester break')).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Week', selected: true })).toBeTruthy();
  });

  test('marks the first day of study vacation and of exams', () => {
    show(fake());
    fireEvent.click(screen.getByRole('tab', { name: 'Month' }));
    for (let i = 0; i < 3; i++) fireEvent.click(screen.getByRole('button', { name: 'Next month' }));
    expect(screen.getByText('June 2026')).toBeTruthy();
    const cell = (d: string) =>
      within(screen.getAllByRole('gridcell').find((c) => c.getAttribute('data-day') === d)!).getAllByRole(
        'button',
      )[0];
    expect(cell('2026-06-01').getAttribute('aria-label')).toBe('Monday 1 June. STUVAC. Opens that week.');
    expect(cell('2026-06-09').getAttribute('aria-label')).toBe(
      'Tuesday 9 June. Exams begin. Opens that week.',
    );
  });
});
