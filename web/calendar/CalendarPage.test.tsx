import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ZazValue } from '../study/ZazProvider';
import { CalendarView, readHiddenLayers, weekRangeText } from './CalendarPage';
import { allStudyBlocks, saveStudyBlock } from './studyBlocks';

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const now = new Date(2026, 2, 4, 10);

const fake = () =>
  ({
    today: now,
    assessments: [
      {
        id: 'a1',
        unit: 'MERQ3243',
        name: 'Essay',
        due: new Date(2026, 2, 5, 9, 0).toISOString(),
        status: 'todo',
      },
    ],
    timetable: null,
    unitTone: {},
    live: { state: 'live' },
    toast: vi.fn(),
  }) as unknown as ZazValue;

const show = (data: ZazValue) =>
  render(
    <MemoryRouter>
      <CalendarView data={data} now={now} />
    </MemoryRouter>,
  );

describe('Calendar page', () => {
  test('week range texts, with the year when the Sunday lies in the next one', () => {
    expect(weekRangeText(new Date(2026, 2, 2), now)).toBe('2 to 8 Mar');
    expect(weekRangeText(new Date(2026, 2, 30), now)).toBe('30 Mar to 5 Apr');
    expect(weekRangeText(new Date(2026, 11, 28), new Date(2026, 11, 30))).toBe('28 Dec to 3 Jan 2027');
  });

  test('shows deadline chips, hides a layer and keeps it hidden', () => {
    show(fake());
    expect(screen.getByRole('link', { name: 'MERQ3243 Essay, due Thu 5 Mar, 9:00' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Deadlines' }));
    expect(screen.queryByRole('link', { name: /MERQ3243 Essay/ })).toBeNull();
    expect([...readHiddenLayers()]).toEqual(['canvas']);
    expect(screen.getByText('No classes yet')).toBeTruthy();
  });

  test('removing an exam-plan block says so and skips it', () => {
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
    fireEvent.click(screen.getByRole('button', { name: 'Remove MERQ3243 Past paper, 14:00 to 15:30' }));
    expect(data.toast).toHaveBeenCalledWith('MERQ3243 exam plan block removed');
    expect(allStudyBlocks()).toEqual([]);
  });
});
