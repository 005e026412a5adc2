import { cleanup, fireEvent, screen, within, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Assessment, OverridePatch } from '../study/assessments/assessments';
import type { ZazValue } from '../study/data/ZazProvider';
import type { WorkspaceSlots } from '../shell/contracts/workspaces';
import { drawerRows } from './UnitAssessmentDrawer';
import { UnitAssessmentsView } from './UnitRoute';
import { WeightsDialog } from './WeightsDialog';

// What the areas lend in these tests; the registry is built from them when a test renders.
const workspaces: WorkspaceSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...workspaces })], ui, options);

afterEach(() => {
  cleanup();
  for (const k of Object.keys(workspaces)) delete workspaces[k as keyof typeof workspaces];
});

const today = new Date(2026, 2, 18, 10);
const base = { unit: 'MERQ3243', status: 'todo', mark: null, ai: 'na' } as const;
const rows: Assessment[] = [
  { ...base, id: 'q1', name: 'Weekly quiz 1', due: new Date(2026, 2, 6, 17).toISOString(), weight: 5 },
  {
    ...base,
    id: 'rep',
    name: 'Market analysis report',
    due: new Date(2026, 2, 26, 23, 59).toISOString(),
    weight: 40,
    groupWork: true,
    edited: { weight: { canvas: 30 } },
  },
  { ...base, id: 'part', name: 'Tutorial participation', due: null, weight: null, excluded: true },
  {
    ...base,
    id: 'exam',
    name: 'Final exam',
    due: new Date(2026, 5, 12, 9).toISOString(),
    weight: 50,
    kind: 'exam',
  },
];

function dialog() {
  const overrideAssessments = vi.fn<(p: Record<string, OverridePatch>) => void>();
  const toast = vi.fn<(t: string) => void>();
  const onOpenChange = vi.fn();
  render(
    <WeightsDialog
      code="MERQ3243"
      data={{ assessments: rows, today, overrideAssessments, toast }}
      open
      onOpenChange={onOpenChange}
    />,
  );
  const field = (name: string) => screen.getByLabelText(`Weight of ${name}`) as HTMLInputElement;
  const save = () => fireEvent.click(screen.getByText('Save weights'));
  return { overrideAssessments, toast, onOpenChange, field, save };
}

describe('weights dialog', () => {
  test('each row holds its weight, the platform’s as placeholder, and the edit note', () => {
    const { field } = dialog();
    expect(field('Market analysis report').value).toBe('40');
    expect(field('Market analysis report').placeholder).toBe('30');
    expect(screen.getByText(/· Edited\. Canvas says 30%$/)).toBeTruthy();
    expect(field('Tutorial participation').disabled).toBe(true);
    expect(screen.getByText('No due date · Does not count')).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe('Weights add to 95%.');
    expect(screen.getByText('Total 95%')).toBeTruthy();
    expect(screen.getByText('1 weight is yours.')).toBeTruthy();
  });

  test('a weight of 101 is refused and blocks saving', () => {
    const { field, save, overrideAssessments } = dialog();
    fireEvent.change(field('Weekly quiz 1'), { target: { value: '101' } });
    expect(screen.getByText('A weight is 0 to 100.')).toBeTruthy();
    expect((screen.getByText('Save weights') as HTMLButtonElement).disabled).toBe(true);
    save();
    expect(overrideAssessments).not.toHaveBeenCalled();
  });

  test.each([
    [
      'clearing an edited weight gives it back to the platform',
      'Market analysis report',
      '',
      { rep: { weight: null } },
    ],
    ['a new weight is kept as the student’s', 'Weekly quiz 1', '10', { q1: { weight: 10 } }],
  ])('%s', (_, name, value, patches) => {
    const { field, save, overrideAssessments, toast } = dialog();
    fireEvent.change(field(name), { target: { value } });
    save();
    expect(overrideAssessments).toHaveBeenCalledWith(patches);
    expect(toast).toHaveBeenCalledWith('MERQ3243: weights saved');
  });

  test('Reset to Canvas empties the edited fields; saving nothing changed says so', () => {
    const { field, save, toast, overrideAssessments } = dialog();
    fireEvent.click(screen.getByText('Reset to Canvas'));
    expect(field('Market analysis report').value).toBe('');
    expect(screen.queryByText('1 weight is yours.')).toBeNull();
    expect(screen.getByText('Total 85%')).toBeTruthy();
    fireEvent.change(field('Market analysis report'), { target: { value: '40' } });
    save();
    expect(overrideAssessments).not.toHaveBeenCalled();
    expect(toast).toHaveBeenCalledWith('MERQ3243: weights unchanged');
  });
});

describe('assessment details', () => {
  const rowsOf = (a: Assessment, held = false) =>
    Object.fromEntries(drawerRows(a, { held, workspace: null }));

  test.each([
    [rows[0], { Weight: '5% of MERQ3243', Mark: 'Not marked', Workspace: 'Not started' }],
    [rows[1], { 'Simple extension': 'Not for group work' }],
    [rows[2], { Due: 'No date', Weight: 'Does not count', 'Simple extension': 'No due date yet' }],
    [rows[3], { 'Simple extension': 'Not for exams' }],
    [
      { ...rows[0], weight: null, mark: 72.5 },
      { Weight: 'Not on Canvas', Mark: '72.5' },
    ],
    [{ ...rows[0], mark: 'HD' }, { Mark: 'HD' }],
  ])('%#', (a, wanted) => {
    expect(rowsOf(a)).toMatchObject(wanted);
  });

  test('a released mark not yet seen stays hidden', () => {
    expect(rowsOf({ ...rows[0], mark: 80 }, true).Mark).toBe('New mark');
  });

  test('the extension window runs from four days before to the due time', () => {
    expect(rowsOf(rows[0])['Simple extension']).toBe('Mon 2 Mar, 00:01 to Fri 6 Mar, 17:00');
  });
});

const data = {
  today,
  units: [{ code: 'MERQ3243', name: 'Markets', score: null, campus: '', captured: 0, cards: 0 }],
  assessments: rows,
  live: { state: 'live', canvasConfigured: true },
  unitTone: {},
  toast: vi.fn(),
  overrideAssessments: vi.fn(),
} as unknown as ZazValue;

describe('assessments page', () => {
  const page = () =>
    render(
      <MemoryRouter>
        <UnitAssessmentsView unit={data.units[0]} data={data} />
      </MemoryRouter>,
    );

  test('the Mark column shows marks, and a status only as the warning of open work past due', async () => {
    workspaces.listWorkspaces = async () => [];
    const marked = { ...rows[1], status: 'marked' as const, mark: 72.5 };
    const graded = { ...rows[3], status: 'marked' as const, mark: 'HD' };
    const submitted = { ...rows[2], status: 'submitted' as const };
    render(
      <MemoryRouter>
        <UnitAssessmentsView
          unit={data.units[0]}
          data={{ ...data, assessments: [rows[0], marked, submitted, graded] } as ZazValue}
        />
      </MemoryRouter>,
    );
    await screen.findAllByText('Not started');
    const table = screen.getByRole('table');
    const marks = within(table)
      .getAllByRole('row')
      .slice(1)
      .map((r) => within(r).getAllByRole('cell')[4].textContent);
    // Weekly quiz 1 is open and past due; the participation record is submitted with no mark.
    expect(marks).toEqual(['Overdue', '72.5', 'HD', 'Not marked']);
  });

  test('the weight warning, workspaces started and the drawer for a row', async () => {
    workspaces.listWorkspaces = async () => [
      {
        path: 'MERQ3243/Assignments/Report',
        name: 'Report',
        assessmentId: 'rep',
        hasRubric: true,
        editedAt: null,
      },
      {
        path: 'MERQ3243/Assignments/Reading log',
        name: 'Reading log',
        assessmentId: null,
        hasRubric: false,
        editedAt: null,
      },
    ];
    page();
    expect(screen.getByText('Weights add to 95%.')).toBeTruthy();
    expect(await screen.findByText('Started')).toBeTruthy();
    expect(screen.getByText('1 not tied to an assessment')).toBeTruthy();
    fireEvent.click(screen.getByText('Market analysis report'));
    const drawer = within(screen.getByRole('complementary', { name: 'Assessment details' }));
    expect(drawer.getByText('MERQ3243 · Assignment')).toBeTruthy();
    expect(drawer.getByText('MERQ3243/Assignments/Report')).toBeTruthy();
    expect(drawer.getByText('Edited by you: weight. Edit it to see what Canvas says.')).toBeTruthy();
    expect(drawer.getByText('Open workspace')).toBeTruthy();
  });

  test('a workspace list that fails says so and reads again', async () => {
    let calls = 0;
    workspaces.listWorkspaces = async () => {
      calls += 1;
      if (calls === 1) throw new Error('The notes folder is offline.');
      return [];
    };
    page();
    expect(await screen.findByText('The workspace folders could not be read')).toBeTruthy();
    fireEvent.click(screen.getByText('Retry'));
    await screen.findAllByText('Not started');
    expect(screen.queryByText('The workspace folders could not be read')).toBeNull();
  });

  test('a failed start reports the folder problem', async () => {
    workspaces.listWorkspaces = async () => [];
    workspaces.startWorkspace = async () => {
      throw new Error('No notes folder yet. Choose one in Settings');
    };
    page();
    fireEvent.click(screen.getByText('Weekly quiz 1'));
    fireEvent.click(screen.getByText('Start workspace'));
    await vi.waitFor(() =>
      expect(data.toast).toHaveBeenCalledWith(
        'The workspace was not made: No notes folder yet. Choose one in Settings. Check the notes folder in Settings.',
      ),
    );
  });
});
