import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, test } from 'vitest';
import type { ZazValue } from '../study/data/ZazProvider';
import { bandLine, marksCardFigures } from './marksCard';
import { UnitsView } from './UnitsPage';
import { lending, renderWithFeatures } from '../testing/features';

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const unit = (code: string, score: number | null) => ({
  code,
  name: `${code} name`,
  score,
  campus: '',
  captured: 0,
  cards: 0,
});

describe('the marks card', () => {
  it('puts 73.4 in Credit, 1.6 below Distinction', () => {
    expect(bandLine(73.4)).toBe('Credit · 1.6 below Distinction');
    expect(bandLine(90)).toBe('High Distinction');
  });

  it('works out the semester, the degree and the finished units', () => {
    const past = [{ id: 'p', code: 'OLDX1000', name: 'Old', mark: 80, credit: 6, term: 'S1' }];
    expect(marksCardFigures([unit('A', 70), unit('B', null)], past)).toEqual({
      semester: { value: '70.0', sub: 'Credit · 5.0 below Distinction' },
      degree: { value: '75.0', sub: '12 credit points counted' },
      finished: { value: '1', sub: '80.0 across them' },
      shown: true,
    });
    expect(marksCardFigures([unit('A', null)], []).shown).toBe(false);
  });
});

const fake = (over: Partial<ZazValue>) =>
  ({
    units: [],
    assessments: [],
    past: [],
    unitTone: {},
    live: { state: 'live', canvasConfigured: true },
    refresh: async () => {},
    ...over,
  }) as unknown as ZazValue;

test('lists the units with their figures and the marks card', () => {
  render(
    <MemoryRouter>
      <UnitsView
        data={fake({
          units: [unit('MERQ3243', 70)],
          assessments: [
            {
              id: 'a',
              unit: 'MERQ3243',
              name: 'Quiz',
              due: null,
              weight: 20,
              status: 'marked',
              mark: 85,
              ai: 'na',
            },
          ],
        })}
      />
    </MemoryRouter>,
  );
  const card = screen.getByRole('link', { name: 'MERQ3243' });
  expect(within(card).getByText('Average on the 20% marked')).toBeTruthy();
  expect(within(card).getByText('High Distinction')).toBeTruthy();
  expect(screen.getByRole('region', { name: 'Marks' })).toBeTruthy();
  expect(screen.getByText('No finished units yet')).toBeTruthy();
});

test('with no units, it asks to connect Canvas', () => {
  render(
    <MemoryRouter>
      <UnitsView data={fake({ live: { state: 'empty', canvasConfigured: false } as ZazValue['live'] })} />
    </MemoryRouter>,
  );
  expect(screen.getByText('No units yet')).toBeTruthy();
  expect(screen.getByRole('button', { name: 'Open settings' })).toBeTruthy();
});

describe('finished units', () => {
  function page(past: ZazValue['past'] = []) {
    const calls: { add: unknown[]; edit: unknown[]; remove: string[]; toasts: string[] } = {
      add: [],
      edit: [],
      remove: [],
      toasts: [],
    };
    render(
      <MemoryRouter>
        <UnitsView
          data={fake({
            past,
            addPast: (r: unknown[]) => calls.add.push(...r),
            editPast: (id: string, r: unknown) => calls.edit.push([id, r]),
            removePast: (id: string) => calls.remove.push(id),
            toast: (t: string) => calls.toasts.push(t),
          } as Partial<ZazValue>)}
        />
      </MemoryRouter>,
    );
    return calls;
  }
  // A field's label also holds its hint or its error.
  const field = (dialog: HTMLElement, label: string) =>
    within(dialog).getByLabelText(new RegExp(`^${label}`));
  const type = (dialog: HTMLElement, label: string, value: string) =>
    fireEvent.change(field(dialog, label), { target: { value } });

  it('adds a result once every field is right, showing what is wrong until then', () => {
    const calls = page();
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    const dialog = screen.getByRole('dialog', { name: 'Add a result' });
    expect(field(dialog, 'Credit points')).toHaveValue('6');
    type(dialog, 'Unit code', 'merq2236');
    expect(field(dialog, 'Unit code')).toHaveValue('MERQ2236');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Add' }));
    expect(within(dialog).getByText('0 to 100.')).toBeInTheDocument();
    expect(within(dialog).getByText('Say which semester it was.')).toBeInTheDocument();
    expect(calls.add).toEqual([]);
    type(dialog, 'Mark', '78');
    type(dialog, 'Semester', 'Semester 1, 2025');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Add' }));
    expect(calls.add).toEqual([
      { code: 'MERQ2236', name: 'MERQ2236', mark: 78, credit: 6, term: 'Semester 1, 2025' },
    ]);
    expect(calls.toasts).toEqual(['MERQ2236: 78']);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it("edits a result from its row, and a group's Add starts in that group's term", () => {
    const past = [
      { id: 'p1', code: 'OLDX1000', name: 'Old unit', mark: 80, credit: 6, term: 'Semester 2, 2024' },
    ];
    const calls = page(past);
    expect(screen.getByText('80.0 WAM · 6 credit points')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Edit OLDX1000' }));
    let dialog = screen.getByRole('dialog', { name: 'Edit result' });
    expect(field(dialog, 'Unit name')).toHaveValue('Old unit');
    type(dialog, 'Mark', '82.5');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(calls.edit).toEqual([
      ['p1', { code: 'OLDX1000', name: 'Old unit', mark: 82.5, credit: 6, term: 'Semester 2, 2024' }],
    ]);
    expect(calls.toasts).toEqual(['OLDX1000: 82.5']);

    fireEvent.click(screen.getByRole('button', { name: 'Edit OLDX1000' }));
    dialog = screen.getByRole('dialog', { name: 'Edit result' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect(calls.remove).toEqual(['p1']);
    expect(calls.toasts.at(-1)).toBe('OLDX1000: removed');

    const adds = screen.getAllByRole('button', { name: 'Add' });
    fireEvent.click(adds[adds.length - 1]);
    dialog = screen.getByRole('dialog', { name: 'Add a result' });
    expect(field(dialog, 'Semester')).toHaveValue('Semester 2, 2024');
  });
});

describe('importing results', () => {
  function openImport(readFileText?: (file: File) => Promise<{ text: string }>) {
    const added: unknown[] = [];
    const toasts: string[] = [];
    renderWithFeatures(
      [lending({ readFileText })],
      <MemoryRouter>
        <UnitsView
          data={fake({
            addPast: (r: unknown[]) => added.push(...r),
            toast: (t: string) => toasts.push(t),
          } as Partial<ZazValue>)}
        />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Import results' }));
    return { dialog: screen.getByRole('dialog', { name: 'Import past results' }), added, toasts };
  }

  it('previews what a paste reads, skips what it cannot, and imports only what was read', () => {
    const { dialog, added, toasts } = openImport();
    expect(within(dialog).getByRole('button', { name: 'Import' })).toBeDisabled();
    expect(within(dialog).getByText('Nothing read yet')).toBeInTheDocument();
    // Choosing a file waits for the document reader.
    expect(within(dialog).queryByText('Choose a file')).toBeNull();
    fireEvent.change(within(dialog).getByRole('textbox', { name: /^Paste your results/ }), {
      target: {
        value:
          'Unit code\tUnit name\tCredit points\tMark\nMERQ2236\tCorporate Finance 2\t6\t78\nABCD1000\tStats\t12\t65\nTotal\t\t18\t480',
      },
    });
    fireEvent.change(within(dialog).getByRole('textbox', { name: /^Semester/ }), {
      target: { value: 'Semester 1, 2025' },
    });
    expect(within(dialog).getByText('2 units read')).toBeInTheDocument();
    expect(within(dialog).getByText('1 skipped')).toBeInTheDocument();
    expect(within(dialog).getByText(/^Skipped Total/)).toHaveTextContent('(No unit code in it)');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Import 2 units' }));
    expect(added).toEqual([
      { code: 'MERQ2236', name: 'Corporate Finance 2', credit: 6, mark: 78, term: 'Semester 1, 2025' },
      { code: 'ABCD1000', name: 'Stats', credit: 12, mark: 65, term: 'Semester 1, 2025' },
    ]);
    expect(toasts).toEqual(['Imported 2 units']);
  });

  it('says when a paste has no line with a code and a mark', () => {
    const { dialog } = openImport();
    fireEvent.change(within(dialog).getByRole('textbox', { name: /^Paste your results/ }), {
      target: { value: 'My results\nMERQ2236 2025' },
    });
    expect(within(dialog).getByText('Nothing read')).toBeInTheDocument();
    expect(within(dialog).getByText('No line had both a unit code and a mark on it.')).toBeInTheDocument();
  });

  it("puts a chosen file's text in the paste field, or says nothing readable was in it", async () => {
    const texts: Record<string, string> = {
      'results.csv': 'MERQ2236,Corporate Finance,78',
      'empty.xlsx': ' ',
    };
    const { dialog } = openImport(async (file) => ({ text: texts[file.name] ?? '' }));
    const input = dialog.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(input, { target: { files: [new File(['x'], 'empty.xlsx')] } });
    expect(await within(dialog).findByText('Nothing readable in empty.xlsx.')).toBeInTheDocument();
    fireEvent.change(input, { target: { files: [new File(['x'], 'results.csv')] } });
    expect(await within(dialog).findByText('1 unit read')).toBeInTheDocument();
  });
});

test('the what-if card projects the semester from the expected marks', () => {
  render(
    <MemoryRouter>
      <UnitsView
        data={fake({
          units: [unit('MERQ3243', 70), unit('MERQ1000', null)],
          assessments: [
            {
              id: 'a',
              unit: 'MERQ3243',
              name: 'Essay',
              due: null,
              weight: 50,
              status: 'marked',
              mark: 80,
              ai: 'na',
            },
          ] as ZazValue['assessments'],
        })}
      />
    </MemoryRouter>,
  );
  const card = screen.getByRole('region', { name: 'What if' });
  expect(within(card).getByText('50% marked, 40 banked, 50% to go')).toBeInTheDocument();
  expect(within(card).getByText('nothing marked yet')).toBeInTheDocument();
  // 40 + 70 × 0.5 = 75 and 75 by default: 75.0.
  expect(within(card).getByText('75.0')).toBeInTheDocument();
  fireEvent.change(within(card).getByRole('slider', { name: 'Expected mark on the rest of MERQ1000' }), {
    target: { value: '85' },
  });
  expect(within(card).getByText('80.0')).toBeInTheDocument();
  expect(within(card).getByText('Across these 2 units, Distinction')).toBeInTheDocument();
  fireEvent.change(within(card).getByRole('textbox', { name: 'Target average' }), {
    target: { value: '90' },
  });
  expect(
    within(card).getByText('To reach a 90 average you need 93.3 on the work that is not marked yet.'),
  ).toBeInTheDocument();
});

test("each unit card shows the unit's next item once the class and deadline rules are there", async () => {
  const today = new Date(2026, 2, 4, 9, 0);
  const data = fake({ units: [unit('MERQ3243', null), unit('ABCD1000', null)], today } as Partial<ZazValue>);
  const card = (code: string) => screen.getByRole('link', { name: code });
  const view = () => (
    <MemoryRouter>
      <UnitsView data={data} />
    </MemoryRouter>
  );
  render(view());
  expect(card('ABCD1000').textContent).not.toContain('Nothing coming up');
  cleanup();
  const sessions = lending({
    nextUpByUnit: () =>
      new Map([
        ['MERQ3243', { kind: 'assessment', title: 'Essay', at: new Date(2026, 2, 4, 17, 0), overdue: false }],
      ]),
  });
  renderWithFeatures([sessions], view());
  expect(card('MERQ3243').textContent).toContain('Essay · ');
  expect(card('ABCD1000').textContent).toContain('Nothing coming up');
});

test('the marks card names the units whose figure comes from edited marks', () => {
  render(
    <MemoryRouter>
      <UnitsView
        data={fake({ units: [{ ...unit('MERQ3243', 72), scoreFromEdits: true }, unit('ABCD1000', 60)] })}
      />
    </MemoryRouter>,
  );
  expect(
    within(screen.getByRole('region', { name: 'Marks' })).getByText(/Not an official result\./).textContent,
  ).toBe(
    'Worked out on this computer from what Canvas has released. Not an official result. From your edited marks in MERQ3243.',
  );
});

test('the unit card and "This semester" show one figure: the marked work, not the platform total', () => {
  const marked = (id: string, weight: number, mark: number) => ({
    id,
    unit: 'MERQ3243',
    name: id,
    due: null,
    weight,
    status: 'marked' as const,
    mark,
    ai: 'na',
  });
  render(
    <MemoryRouter>
      <UnitsView
        data={fake({
          units: [unit('MERQ3243', 74.5)],
          assessments: [marked('Essay', 30, 80), marked('Quiz', 20, 70)],
        })}
      />
    </MemoryRouter>,
  );
  const card = screen.getByRole('link', { name: 'MERQ3243' });
  expect(within(card).getByText('76.0')).toBeTruthy();
  expect(within(card).getByText('Average on the 50% marked')).toBeTruthy();
  const marks = screen.getByRole('region', { name: 'Marks' });
  expect(within(marks).getByText('76.0')).toBeTruthy();
  expect(within(marks).queryByText('74.5')).toBeNull();
});
