import { cleanup, fireEvent, screen, within, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import { fakeStudyData } from './testing/fakeStudyData';
import type { ZazValue } from '../study/data/ZazProvider';
import type { ExamSlots } from '../shell/contracts/exams';
import { DeadlinesView } from './DeadlinesPage';

// What the areas lend in these tests; the registry is built from them when a test renders.
const exams: ExamSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...exams })], ui, options);

afterEach(() => {
  cleanup();
  delete exams.examSitting;
});

const now = new Date(2026, 2, 4, 9, 0);
const a = (over: Partial<Assessment> & { id: string }): Assessment => ({
  unit: 'MERQ3243',
  name: over.id,
  due: new Date(2026, 2, 6, 23, 59).toISOString(),
  weight: 30,
  status: 'todo',
  mark: null,
  ai: 'na',
  ...over,
});

const fake = (assessments: Assessment[], over: Partial<ZazValue> = {}) =>
  fakeStudyData(now, assessments, over);

function open(data: ZazValue, id: string, button: string, held = new Set<string>()) {
  render(
    <MemoryRouter initialEntries={[`/deadlines?id=${encodeURIComponent(id)}`]}>
      <DeadlinesView data={data} now={now} held={held} />
    </MemoryRouter>,
  );
  const drawer = screen.getByRole('complementary', { name: 'Deadline details' });
  fireEvent.click(within(drawer).getByRole('button', { name: button }));
  return screen.getByRole('dialog');
}

const input = (dialog: HTMLElement, label: string) =>
  within(dialog).getByLabelText(label) as HTMLInputElement;
const type = (el: HTMLElement, value: string) => fireEvent.change(el, { target: { value } });

describe('editing the student’s own deadline', () => {
  const own = a({
    id: 'manual:1',
    name: 'Talk',
    manual: true,
    kind: 'assignment',
    note: 'Room 204',
    weight: 20,
  });

  test('the form comes filled in; ticking the final exam makes it an exam, and saving writes both parts', () => {
    const d = fake([own]);
    const dialog = open(d, 'manual:1', 'Edit');
    expect(within(dialog).getByText('Edit deadline')).toBeTruthy();
    expect(
      within(dialog).getByText(
        'This one is yours, so it is yours to change. A Canvas sync will not touch it.',
      ),
    ).toBeTruthy();
    expect(input(dialog, 'Name').value).toBe('Talk');
    expect(input(dialog, 'Due date').value).toBe('2026-03-06');
    fireEvent.click(within(dialog).getByLabelText('This is the final exam'));
    expect((within(dialog).getByLabelText('Type') as HTMLSelectElement).value).toBe('exam');
    expect(within(dialog).getByLabelText('Starts date')).toBeTruthy();
    type(input(dialog, 'Mark'), '18');
    type(input(dialog, 'Out of'), '20');
    expect(within(dialog).getByText('That is 90%.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(d.editAssessment).toHaveBeenCalledWith('manual:1', {
      unit: 'MERQ3243',
      name: 'Talk',
      kind: 'exam',
      due: own.due,
      weight: 20,
      note: 'Room 204',
    });
    expect(d.overrideAssessment).toHaveBeenCalledWith('manual:1', {
      mark: 90,
      final: true,
      hurdle: null,
      excluded: null,
    });
    expect(d.toast).toHaveBeenCalledWith('MERQ3243 Talk: saved');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  test('Delete removes it', () => {
    const d = fake([own]);
    const dialog = open(d, 'manual:1', 'Edit');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect(d.removeAssessment).toHaveBeenCalledWith('manual:1');
    expect(d.toast).toHaveBeenCalledWith('MERQ3243 Talk: deleted');
  });

  test('errors show only after the first try, and nothing is written until they are mended', () => {
    const d = fake([own]);
    const dialog = open(d, 'manual:1', 'Edit');
    type(input(dialog, 'Weight'), '120');
    expect(within(dialog).queryByText('0 to 100.')).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(within(dialog).getByText('0 to 100.')).toBeTruthy();
    expect(d.editAssessment).not.toHaveBeenCalled();
    type(input(dialog, 'Weight'), '25');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(d.editAssessment).toHaveBeenCalledWith('manual:1', expect.objectContaining({ weight: 25 }));
  });

  test('an emptied date reads as empty, and a time left without its date asks for the date', () => {
    const d = fake([own]);
    const dialog = open(d, 'manual:1', 'Edit');
    expect(input(dialog, 'Due date')).not.toHaveAttribute('data-empty');
    type(input(dialog, 'Due date'), '');
    expect(input(dialog, 'Due date')).toHaveAttribute('data-empty');
    expect(input(dialog, 'Due time').value).toBe('23:59');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(within(dialog).getByText('That is not a date and time.')).toBeTruthy();
    expect(d.editAssessment).not.toHaveBeenCalled();
    type(input(dialog, 'Due time'), '');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(d.editAssessment).toHaveBeenCalledWith('manual:1', expect.objectContaining({ due: null }));
  });
});

describe('correcting a platform assessment', () => {
  test('a changed field says what Canvas has, and Reset to Canvas puts it back', () => {
    const d = fake([a({ id: '11:22', name: 'Essay' })]);
    const dialog = open(d, '11:22', 'Edit');
    expect(
      within(dialog).getByText(
        'MERQ3243 · Change what Canvas has wrong. It stays on this computer, and a sync will not undo it.',
      ),
    ).toBeTruthy();
    expect(within(dialog).queryByText('Reset all to Canvas')).toBeNull();
    type(input(dialog, 'Weight'), '45');
    expect(within(dialog).getByText('Edited. Canvas says 30%.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Reset to Canvas' }));
    expect(input(dialog, 'Weight').value).toBe('30');
    expect(within(dialog).queryByText('Edited. Canvas says 30%.')).toBeNull();
    type(input(dialog, 'Name'), 'Essay 1');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(d.overrideAssessment).toHaveBeenCalledWith(
      '11:22',
      expect.objectContaining({ name: 'Essay 1', weight: null }),
    );
    expect(d.toast).toHaveBeenCalledWith('MERQ3243 Essay 1: saved');
  });

  test('an edited one can be reset whole', () => {
    const d = fake([a({ id: '11:22', name: 'Essay', weight: 45, edited: { weight: { canvas: 30 } } })]);
    const dialog = open(d, '11:22', 'Edit');
    expect(within(dialog).getByText('Edited. Canvas says 30%.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Reset all to Canvas' }));
    expect(d.resetOverrides).toHaveBeenCalledWith('11:22');
    expect(d.toast).toHaveBeenCalledWith('MERQ3243 Essay: back to what Canvas says');
  });

  test('a weight Canvas does not give, a held mark and a date from the exam timetable', () => {
    exams.examSitting = () => ({ when: new Date(2026, 5, 12, 9).toISOString(), source: 'timetable' });
    const d = fake([
      a({ id: '11:30', name: 'Final exam', kind: 'exam', weight: null, mark: 70, status: 'marked' }),
    ]);
    // A timetable exam is not edited from the drawer; the board's list gives no Edit either.
    render(
      <MemoryRouter initialEntries={['/deadlines?id=11%3A30']}>
        <DeadlinesView data={d} now={now} />
      </MemoryRouter>,
    );
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    cleanup();
    exams.examSitting = () => ({
      when: new Date(2026, 5, 12, 9).toISOString(),
      venue: 'Hall 4',
      source: 'manual',
    });
    const dialog = open(d, '11:30', 'Edit', new Set(['11:30']));
    expect(within(dialog).getByText('% of the unit. Canvas has none.')).toBeTruthy();
    expect(input(dialog, 'Mark').disabled).toBe(true);
    expect(input(dialog, 'Mark').value).toBe('');
    expect(
      within(dialog).getByText('Canvas has released a mark. Open it first, then you can change it here.'),
    ).toBeTruthy();
    expect(input(dialog, 'Starts date').disabled).toBe(true);
    expect(
      within(dialog).getByText('Your exam timetable sets this date. Change it in Exam prep.'),
    ).toBeTruthy();
    type(input(dialog, 'Weight'), '50');
    expect(within(dialog).getByText('% of the unit')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    const patch = vi.mocked(d.overrideAssessment).mock.calls[0][1];
    expect(patch).toMatchObject({ weight: 50 });
    expect(patch).not.toHaveProperty('due');
    expect(patch).not.toHaveProperty('mark');
  });

  test('a save that fails keeps the form open with everything typed, and says so', () => {
    const d = fake([a({ id: '11:22', name: 'Essay' })], {
      overrideAssessment: vi.fn(() => {
        throw new Error('The storage is full');
      }),
    });
    const dialog = open(d, '11:22', 'Edit');
    type(input(dialog, 'Name'), 'Essay 1');
    type(input(dialog, 'Weight'), '35');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(within(dialog).getByRole('alert').textContent).toBe('That was not saved: The storage is full');
    expect(screen.getByRole('dialog')).toBe(dialog);
    expect(input(dialog, 'Name').value).toBe('Essay 1');
    expect(input(dialog, 'Weight').value).toBe('35');
    expect(d.toast).not.toHaveBeenCalled();
  });
});

describe('entering a mark', () => {
  test('a mark out of something is saved as a percentage', () => {
    const d = fake([a({ id: '11:22', name: 'Essay' })]);
    const dialog = open(d, '11:22', 'Add mark');
    expect(within(dialog).getByText('MERQ3243 Essay')).toBeTruthy();
    expect(within(dialog).queryByRole('button', { name: /Clear mark|Reset to Canvas/ })).toBeNull();
    type(input(dialog, 'Mark'), '50');
    type(input(dialog, 'Out of'), '40');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save mark' }));
    expect(within(dialog).getByText('More than it was out of.')).toBeTruthy();
    expect(d.setMark).not.toHaveBeenCalled();
    type(input(dialog, 'Mark'), '36');
    expect(
      within(dialog).getByText(
        'Whatever the paper was marked out of. Clearing it hands the assessment back to Canvas.',
      ),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save mark' }));
    expect(d.setMark).toHaveBeenCalledWith('11:22', 90);
    expect(d.toast).toHaveBeenCalledWith('Essay: 90%');
  });

  test.each([
    [a({ id: 'manual:1', name: 'Talk', manual: true, mark: 70, status: 'marked' }), 'Clear mark'],
    [
      a({ id: '11:22', name: 'Essay', mark: 70, status: 'marked', edited: { mark: { canvas: null } } }),
      'Reset to Canvas',
    ],
  ])('a typed mark can be taken away (%#)', (assessment, button) => {
    const d = fake([assessment]);
    const dialog = open(d, assessment.id, 'Edit mark');
    if (!assessment.manual) expect(within(dialog).getByText('Edited. Canvas has no mark.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: button }));
    expect(d.setMark).toHaveBeenCalledWith(assessment.id, null);
    expect(d.toast).toHaveBeenCalledWith(`${assessment.name}: mark cleared`);
  });
});

test('the list’s mark column: a held mark, a mark with its band, and the button to edit it', () => {
  const d = fake([
    a({ id: '11:22', name: 'Essay', mark: 81, status: 'marked' }),
    a({ id: '11:23', name: 'Quiz', mark: 64, status: 'marked' }),
  ]);
  render(
    <MemoryRouter>
      <DeadlinesView data={d} now={now} held={new Set(['11:23'])} />
    </MemoryRouter>,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Done' }));
  const grid = screen.getByRole('grid', { name: 'Deadlines' });
  expect(within(grid).getByText('New mark')).toBeTruthy();
  expect(within(grid).queryByText('64')).toBeNull();
  expect(within(grid).getByText('D')).toBeTruthy();
  fireEvent.click(within(grid).getByRole('button', { name: 'Edit mark' }));
  expect(within(screen.getByRole('dialog')).getByText('Enter a mark')).toBeTruthy();
});
