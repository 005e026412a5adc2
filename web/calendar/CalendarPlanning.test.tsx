import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { renderWithFeatures } from '../testing/features';
import type { ZazValue } from '../study/data/ZazProvider';
import type { FeatureDescriptor } from '../shell/features';
import type { TimetableEvent } from '../study/timetable/ics';
import { CalendarView } from './CalendarPage';
import { allStudyBlocks, readSkippedExamPlans, removeStudyBlock } from './studyBlocks';
import { revisionFeature } from '../revision/feature';
import { readExamEntries } from '../revision/examSchedule';
import { ReviseView } from '../revision/RevisePage';
import { calendarFeature } from './feature';
import { whileStorageIsFull } from '../testing/fullStorage';

beforeEach(() => localStorage.clear());
afterEach(cleanup);

// Wednesday 18 March 2026, teaching week 4.
const now = new Date(2026, 2, 18, 10);

const item = (id: string, name: string, due: Date, extra: object = {}) => ({
  id,
  unit: 'MERQ3243',
  name,
  due: due.toISOString(),
  weight: 20,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...extra,
});

const cls = (day: number, from: number, to: number): TimetableEvent => ({
  uid: `c${day}`,
  start: new Date(2026, 2, day, from).toISOString(),
  end: new Date(2026, 2, day, to).toISOString(),
  title: 'MERQ3243 Lecture',
  unit: 'MERQ3243',
});

const fake = (assessments: object[], events: TimetableEvent[] = []) =>
  ({
    today: now,
    units: [{ code: 'MERQ3243', name: 'Marine Ecology' }],
    assessments,
    timetable: { events, source: { kind: 'file', label: 'x' } },
    unitTone: {},
    live: { state: 'live', timetableError: null },
    toast: vi.fn(),
  }) as unknown as ZazValue;

const show = (data: ZazValue) =>
  renderWithFeatures(
    [revisionFeature],
    <MemoryRouter initialEntries={['/calendar']}>
      <CalendarView data={data} now={now} />
    </MemoryRouter>,
  );

const deadlinesPage: FeatureDescriptor = {
  id: 'deadlines',
  label: 'Deadlines',
  group: 'plan',
  order: 3,
  path: '/deadlines',
  routes: [{ path: '/deadlines', element: null }],
};

// The exam plan lives on the Revise page and writes the calendar's study blocks.
const showPlan = (data: ZazValue) =>
  renderWithFeatures(
    [revisionFeature, calendarFeature, deadlinesPage],
    <MemoryRouter initialEntries={['/revise?tab=plan']}>
      <ReviseView zaz={data} />
    </MemoryRouter>,
  );

const card = () => screen.getByRole('region', { name: 'Exam plan' });
const examBlocks = () => allStudyBlocks().filter((e) => e.block.source === 'exam');

describe('Plan my week with the real suggester', () => {
  // Two deadlines due and an almost empty week used to come back with nothing to suggest.
  test('two deadlines this week and one class: blocks are proposed and accepted', () => {
    const data = fake(
      [
        item('a1', 'Lab report', new Date(2026, 2, 20, 17), { weight: 30 }),
        item('a2', 'Quiz 3', new Date(2026, 2, 22, 9), { kind: 'quiz' }),
      ],
      [cls(19, 10, 12)],
    );
    show(data);
    fireEvent.click(screen.getByRole('button', { name: 'Plan my week' }));
    expect(data.toast).not.toHaveBeenCalled();
    const region = screen.getByRole('region', { name: 'Suggested study blocks' });
    expect(within(region).getByText('Wed 18 Mar, 10:00 to 11:30')).toBeTruthy();
    fireEvent.click(within(region).getByRole('button', { name: /^Accept all/ }));
    const stored = allStudyBlocks().map((e) => e.block);
    expect(stored.length).toBeGreaterThanOrEqual(4);
    expect(new Set(stored.map((b) => b.assessmentId))).toEqual(new Set(['a1', 'a2']));
    expect(stored.every((b) => b.source === 'week')).toBe(true);
  });
});

describe("the exam plan on the Revise page, over the calendar's study blocks", () => {
  const exam = item('x1', 'Final exam', new Date(2026, 2, 25, 9), { kind: 'exam', weight: 50 });

  test('nothing to plan without exams', () => {
    showPlan(fake([item('a1', 'Essay', new Date(2026, 2, 20, 17))]));
    expect(within(card()).getByText('No exams to plan for yet')).toBeTruthy();
    expect(within(card()).getByRole('link', { name: 'Open Deadlines' }).getAttribute('href')).toBe(
      '/deadlines',
    );
  });

  test('tick, add, stay in sync, skip a block, untick and take the plan off', () => {
    const data = fake([exam], [cls(20, 15, 17)]);
    showPlan(data);
    expect(within(card()).getByText('Tick an exam to see its plan.')).toBeTruthy();
    fireEvent.click(within(card()).getByRole('checkbox', { name: 'Plan for MERQ3243 Final exam' }));
    // Days 1, 2, 3 and 5 before Wednesday 25 March (7 before is today), Friday's class kept clear.
    expect(
      within(card()).getByText('4 blocks, 6.5 hours from Fri 20 Mar to Tue 24 Mar, around your classes'),
    ).toBeTruthy();
    expect(
      within(card()).getByRole('checkbox', {
        name: 'Keeping MERQ3243 Revise weeks 1 to 3, Fri 20 Mar, 10:00 to 11:30',
      }),
    ).toBeTruthy();

    fireEvent.click(within(card()).getByRole('button', { name: 'Add to calendar' }));
    expect(data.toast).toHaveBeenLastCalledWith('4 study blocks on your calendar');
    expect(examBlocks().map((e) => e.block.id)).toEqual([
      'exam:x1:2026-03-20',
      'exam:x1:2026-03-22',
      'exam:x1:2026-03-23',
      'exam:x1:2026-03-24',
    ]);
    const synced = within(card()).getByRole('button', { name: 'On your calendar' }) as HTMLButtonElement;
    expect(synced.disabled).toBe(true);

    fireEvent.click(within(card()).getByRole('checkbox', { name: /^Keeping MERQ3243 Revise weeks 1 to 3/ }));
    expect(within(card()).getByText(/^3 blocks, .*, 1 skipped$/)).toBeTruthy();
    fireEvent.click(within(card()).getByRole('button', { name: 'Update calendar' }));
    expect(data.toast).toHaveBeenLastCalledWith('3 study blocks on your calendar');
    expect([...readSkippedExamPlans()]).toEqual(['exam:x1:2026-03-20']);
    // The skipped step stays skipped when the page comes back.
    expect(
      within(card()).getByRole('checkbox', { name: /^Skipping MERQ3243 Revise weeks 1 to 3/ }),
    ).toBeTruthy();
    expect(
      (within(card()).getByRole('button', { name: 'On your calendar' }) as HTMLButtonElement).disabled,
    ).toBe(true);

    fireEvent.click(within(card()).getByRole('checkbox', { name: 'Plan for MERQ3243 Final exam' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Update calendar' }));
    expect(data.toast).toHaveBeenLastCalledWith('Exam plan taken off your calendar');
    expect(examBlocks()).toEqual([]);
  });

  test('a block removed on the calendar stays skipped in the rebuilt plan', () => {
    const data = fake([exam]);
    showPlan(data);
    fireEvent.click(within(card()).getByRole('checkbox', { name: 'Plan for MERQ3243 Final exam' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Add to calendar' }));
    cleanup();
    removeStudyBlock('MERQ3243', 'exam:x1:2026-03-20');
    showPlan(data);
    expect(within(card()).getByRole('checkbox', { name: /^Skipping MERQ3243 .*, Fri 20 Mar/ })).toBeTruthy();
    expect(
      (within(card()).getByRole('button', { name: 'On your calendar' }) as HTMLButtonElement).disabled,
    ).toBe(true);
  });

  test('typing the real date in the details moves the plan there', () => {
    const undated = item('x2', 'Final exam', new Date(0), { kind: 'exam', due: null });
    const data = fake([undated]);
    showPlan(data);
    // Without a date the exam is planned to the first morning of exams.
    expect(within(card()).getByText('Date not out yet · planned to Tue 9 Jun')).toBeTruthy();
    fireEvent.click(within(card()).getByRole('button', { name: 'Set date' }));
    const sheet = screen.getByRole('dialog', { name: 'Exam details' });
    expect(within(sheet).getByText('MERQ3243 · Not set yet')).toBeTruthy();
    fireEvent.click(within(sheet).getByRole('button', { name: 'Edit' }));
    fireEvent.change(within(sheet).getByLabelText('Date and time'), {
      target: { value: '2026-03-20T13:00' },
    });
    fireEvent.change(within(sheet).getByLabelText('Venue'), { target: { value: ' Hall 4 ' } });
    fireEvent.click(within(sheet).getByRole('button', { name: 'Save details' }));
    expect(data.toast).toHaveBeenLastCalledWith('Exam details saved on this computer');
    expect(readExamEntries()).toEqual({
      x2: { when: '2026-03-20T13:00', venue: 'Hall 4', seat: '', conditions: '' },
    });
    expect(within(card()).getByText('Fri 20 Mar, 13:00 · in 2 days')).toBeTruthy();
    expect(within(sheet).getByText('Fri 20 Mar, 13:00 · in 2 days')).toBeTruthy();
    expect(within(sheet).getByText('MERQ3243 · Entered by you')).toBeTruthy();
    fireEvent.click(within(sheet).getByRole('button', { name: 'Edit' }));
    fireEvent.click(within(sheet).getByRole('button', { name: 'Clear' }));
    expect(data.toast).toHaveBeenLastCalledWith(
      'Your details are cleared. The exam is back to Canvas and your timetable',
    );
    expect(readExamEntries()).toEqual({});
  });

  test('an exam date typed in the plan shows on the calendar on its day', () => {
    const undated = item('x2', 'Final exam', new Date(0), { kind: 'exam', due: null });
    const data = fake([undated]);
    showPlan(data);
    fireEvent.click(within(card()).getByRole('button', { name: 'Set date' }));
    const sheet = screen.getByRole('dialog', { name: 'Exam details' });
    fireEvent.click(within(sheet).getByRole('button', { name: 'Edit' }));
    fireEvent.change(within(sheet).getByLabelText('Date and time'), {
      target: { value: '2026-03-20T13:00' },
    });
    fireEvent.click(within(sheet).getByRole('button', { name: 'Save details' }));
    cleanup();
    show(data);
    expect(screen.getByRole('button', { name: 'MERQ3243 Final exam, due Fri 20 Mar, 13:00' })).toBeTruthy();
  });

  test('a full storage says nothing was saved, for the plan and for typed details', () => {
    const data = fake([exam]);
    showPlan(data);
    fireEvent.click(within(card()).getByRole('checkbox', { name: 'Plan for MERQ3243 Final exam' }));
    whileStorageIsFull(() => {
      fireEvent.click(within(card()).getByRole('button', { name: 'Add to calendar' }));
      expect(data.toast).toHaveBeenLastCalledWith("Lumora couldn't save that change, so nothing changed.");
      expect(examBlocks()).toEqual([]);
      // The ticks stay, so the student can try again.
      expect(within(card()).getByRole('button', { name: 'Add to calendar' })).toBeTruthy();

      fireEvent.click(within(card()).getByRole('button', { name: 'Details' }));
      const sheet = screen.getByRole('dialog', { name: 'Exam details' });
      fireEvent.click(within(sheet).getByRole('button', { name: 'Edit' }));
      fireEvent.change(within(sheet).getByLabelText('Venue'), { target: { value: 'Hall 4' } });
      fireEvent.click(within(sheet).getByRole('button', { name: 'Save details' }));
      expect(data.toast).toHaveBeenLastCalledWith("Lumora couldn't save that change, so nothing changed.");
    });
    expect(readExamEntries()).toEqual({});
  });
});
