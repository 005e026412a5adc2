import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test } from 'vitest';
import { emptyNotMine, type Assessment } from '../study/assessments';
import type { ZazValue } from '../study/ZazProvider';
import { TodayView } from './TodayPage';

afterEach(cleanup);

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

  test('moving a section earlier changes the order', () => {
    show(fake());
    fireEvent.click(screen.getByRole('button', { name: 'Edit layout' }));
    fireEvent.click(screen.getByRole('button', { name: 'Move This semester earlier' }));
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label'))[0]).toBe('This semester');
  });
});
