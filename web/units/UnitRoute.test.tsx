import { cleanup, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, describe, expect, test } from 'vitest';
import type { ZazValue } from '../study/ZazProvider';
import { UnitAssessmentsView, UnitRouteView } from './UnitRoute';

afterEach(cleanup);

const now = new Date(2026, 2, 4, 9);
const data = {
  today: now,
  units: [{ code: 'MERQ3243', name: 'Markets', score: null, campus: 'City', captured: 0, cards: 0 }],
  assessments: [
    {
      id: 'b',
      unit: 'MERQ3243',
      name: 'Essay',
      due: null,
      weight: null,
      status: 'todo',
      mark: null,
      ai: 'na',
    },
    {
      id: 'a',
      unit: 'MERQ3243',
      name: 'Quiz',
      due: new Date(2026, 2, 3, 9).toISOString(),
      weight: 10,
      status: 'todo',
      mark: null,
      ai: 'no',
    },
    {
      id: 'c',
      unit: 'MERQ3243',
      name: 'Report',
      due: new Date(2026, 2, 1).toISOString(),
      weight: 30,
      status: 'marked',
      mark: 72,
      ai: 'na',
    },
  ],
  unitTone: {},
  live: { state: 'live' },
} as unknown as ZazValue;

const at = (code: string | undefined, d: ZazValue = data) =>
  render(
    <MemoryRouter initialEntries={['/x']}>
      <Routes>
        <Route
          path="/x"
          element={<UnitRouteView code={code} data={d} render={(u) => <p>{`view of ${u.code}`}</p>} />}
        />
        <Route path="/units" element={<p>units list</p>} />
      </Routes>
    </MemoryRouter>,
  );

describe('unit route', () => {
  test.each([
    ['merq3243', 'view of MERQ3243'],
    ['ABCD1000', 'Unit not found'],
    [undefined, 'units list'],
  ])('%s shows %s', (code, text) => {
    at(code);
    expect(screen.getByText(text)).toBeTruthy();
  });

  test('the assessments view sorts by due, undated last, and marks the overdue open one', () => {
    render(
      <MemoryRouter>
        <UnitAssessmentsView unit={data.units[0]} data={data} />
      </MemoryRouter>,
    );
    expect(screen.getByText('3 in this unit · 1 done')).toBeTruthy();
    const names = screen
      .getAllByRole('row')
      .slice(1)
      .map((r) => r.children[1].textContent);
    expect(names).toEqual(['Report', 'Quiz', 'Essay']);
    expect(screen.getByText('Overdue')).toBeTruthy();
    expect(screen.getByText('overdue by 24 h')).toBeTruthy();
  });
});
