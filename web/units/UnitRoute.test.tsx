import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, describe, expect, test } from 'vitest';
import { createRegistry, RegistryContext } from '../shell/registry';
import type { ZazValue } from '../study/data/ZazProvider';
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

  test('opening a known unit asks the notes folder for its hub and folders', () => {
    const asked: string[] = [];
    const registry = createRegistry([
      {
        id: 'notes',
        slots: {
          ensureUnitFolder: async (unit) => {
            asked.push(unit);
            return null;
          },
        },
      },
    ]);
    const open = (code: string) =>
      render(
        <RegistryContext.Provider value={registry}>
          <MemoryRouter>
            <UnitRouteView code={code} data={data} render={(u) => <p>{`view of ${u.code}`}</p>} />
          </MemoryRouter>
        </RegistryContext.Provider>,
      );
    open('ABCD1000');
    expect(asked).toEqual([]);
    cleanup();
    open('merq3243');
    expect(asked).toEqual(['MERQ3243']);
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

describe('the weights dialog', () => {
  const withEdit = {
    ...data,
    assessments: [
      ...data.assessments.map((a) =>
        a.id === 'c' ? { ...a, weight: 35, edited: { weight: { canvas: 30 } } } : a,
      ),
      {
        id: 'x',
        unit: 'MERQ3243',
        name: 'Talk',
        due: null,
        weight: 5,
        status: 'todo',
        mark: null,
        ai: 'na',
        excluded: true,
      },
    ],
  } as unknown as ZazValue;

  function openDialog() {
    const patches: unknown[] = [];
    const toasts: string[] = [];
    const d = {
      ...withEdit,
      overrideAssessments: (p: unknown) => patches.push(p),
      toast: (t: string) => toasts.push(t),
    } as unknown as ZazValue;
    render(
      <MemoryRouter>
        <UnitAssessmentsView unit={d.units[0]} data={d} />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Set weights' }));
    return { dialog: screen.getByRole('dialog', { name: 'Set weights' }), patches, toasts };
  }

  test('a weight of 101 blocks saving; an excluded assessment cannot be given one', () => {
    const { dialog } = openDialog();
    const quiz = within(dialog).getByRole('textbox', { name: 'Weight of Quiz' });
    expect(quiz).toHaveValue('10');
    expect(within(dialog).getByRole('textbox', { name: 'Weight of Talk' })).toBeDisabled();
    fireEvent.change(quiz, { target: { value: '101' } });
    expect(within(dialog).getByText('A weight is 0 to 100.')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Save weights' })).toBeDisabled();
    fireEvent.change(quiz, { target: { value: '65' } });
    expect(within(dialog).getByRole('status')).toHaveTextContent(
      'Canvas left 1 assessment without a weight, so it does not count towards the mark.',
    );
    expect(within(dialog).getByRole('button', { name: 'Save weights' })).toBeEnabled();
  });

  test('resetting an edited weight and saving goes back to the platform weight', () => {
    const { dialog, patches, toasts } = openDialog();
    expect(within(dialog).getByText('1 weight is yours.')).toBeInTheDocument();
    expect(within(dialog).getByText(/ · Edited\. Canvas says 30%$/)).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Reset to Canvas' }));
    expect(within(dialog).getByRole('textbox', { name: 'Weight of Report' })).toHaveValue('');
    expect(within(dialog).getByText('Total 40%')).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save weights' }));
    expect(patches).toEqual([{ c: { weight: null } }]);
    expect(toasts).toEqual(['MERQ3243: weights saved']);
  });

  test('saving without a change says so and changes nothing', () => {
    const { dialog, patches, toasts } = openDialog();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save weights' }));
    expect(patches).toEqual([]);
    expect(toasts).toEqual(['MERQ3243: weights unchanged']);
  });
});
