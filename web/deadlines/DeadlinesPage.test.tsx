import { act, cleanup, fireEvent, screen, within, type RenderOptions } from '@testing-library/react';
import type { ReactElement } from 'react';
import { lending, renderWithFeatures } from '../testing/features';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import { fakeAssessment as a, fakeStudyData } from './testing/fakeStudyData';
import type { ZazValue } from '../study/data/ZazProvider';
import { aiRuleOf, reloadAiPolicy, setAiRule, useAiPolicy } from '../assistant/policy';
import type { AiUseSlots } from '../shell/contracts/aiUse';
import type { AssistantSlots } from '../shell/contracts/assistant';
import { DeadlinesView } from './DeadlinesPage';

// What the areas lend in these tests; the registry is built from them when a test renders.
const aiUse: AiUseSlots = {};
const assistant: AssistantSlots = {};
const render = (ui: ReactElement, options?: Omit<RenderOptions, 'queries'>) =>
  renderWithFeatures([lending({ ...aiUse, ...assistant })], ui, options);

afterEach(cleanup);

const now = new Date(2026, 2, 4, 9, 0);
const at = (d: number, h = 12) => new Date(2026, 2, d, h).toISOString();
const fake = (assessments: Assessment[], live: Partial<ZazValue['live']> = {}) =>
  fakeStudyData(now, assessments, { units: [{ code: 'MERQ3243' }, { code: 'ABCD1000' }], live });

const show = (data: ZazValue) =>
  render(
    <MemoryRouter>
      <DeadlinesView data={data} now={now} />
    </MemoryRouter>,
  );

const gridNames = () =>
  within(screen.getByRole('grid', { name: 'Deadlines' }))
    .getAllByRole('row')
    .slice(1)
    .map((r) => within(r).getAllByRole('gridcell')[1].textContent);

describe('Deadlines page', () => {
  const data = () =>
    fake([
      a({ id: 'Essay', due: at(6), weight: 40 }),
      a({ id: 'Quiz 1', unit: 'ABCD1000', due: at(4, 23), ai: 'ok' }),
      a({ id: 'Report', due: at(1), status: 'submitted' }),
      a({ id: 'Own task', manual: true, note: 'Room 204' }),
    ]);

  test('lists the open rows in order with the summary and the next due', () => {
    show(data());
    expect(gridNames()).toEqual(['Quiz 1', 'Essay', 'Own task · Added by you · Room 204']);
    expect(screen.getByText('3 left this semester · 2 in the next 7 days · 1 due in 48 h')).toBeTruthy();
    const next = screen.getByRole('region', { name: 'Next due' });
    expect(within(next).getByText('Wed, in 14 h')).toBeTruthy();
    expect(within(next).getByRole('button', { name: 'Start' })).toBeTruthy();
  });

  test('the Done chip shows handed-in work, and clearing a dead-end filter comes back', () => {
    show(data());
    fireEvent.click(screen.getByRole('button', { name: 'Done' }));
    expect(gridNames()).toEqual(['Report']);
    fireEvent.click(screen.getByRole('button', { name: 'AI allowed' }));
    expect(screen.getByText('Nothing matches these filters')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Clear filters' }));
    expect(gridNames()).toHaveLength(3);
  });

  test("the AI column and the AI allowed filter follow the policy's rules over the assessment's own", () => {
    Object.assign(aiUse, { aiRuleOf });
    Object.assign(assistant, { useAiPolicy });
    reloadAiPolicy();
    try {
      // Quiz 1 came with "ok"; the student says it allows no AI. Essay came unknown; the outline allows it.
      setAiRule('Quiz 1', 'not-allowed');
      setAiRule('Essay', 'limited', 'outline');
      show(data());
      const aiOf = (name: string) =>
        within(screen.getByRole('grid', { name: 'Deadlines' }))
          .getAllByRole('row')
          .map((r) => within(r).queryAllByRole('gridcell'))
          .find((cells) => cells[1]?.textContent === name)?.[3].textContent;
      expect(aiOf('Quiz 1')).toBe('No AI');
      fireEvent.click(screen.getByRole('button', { name: 'AI allowed' }));
      expect(gridNames()).toEqual(['Essay']);
      act(() => void setAiRule('Quiz 1', 'allowed'));
      expect(gridNames()).toEqual(['Quiz 1', 'Essay']);
    } finally {
      cleanup();
      delete aiUse.aiRuleOf;
      delete assistant.useAiPolicy;
      localStorage.clear();
      reloadAiPolicy();
    }
  });

  test('changing a status from the list sets it and says so', () => {
    const d = data();
    show(d);
    fireEvent.change(screen.getByRole('combobox', { name: 'Status of Essay' }), {
      target: { value: 'doing' },
    });
    expect(d.setStatus).toHaveBeenCalledWith('Essay', 'doing');
    expect(d.toast).toHaveBeenCalledWith('MERQ3243 Essay: In progress');
  });

  test('on the board Alt+Right moves a card, and an exam refuses the move', () => {
    const d = fake([a({ id: 'Quiz 1', kind: 'quiz' }), a({ id: 'Mid exam', kind: 'exam', due: at(9) })]);
    show(d);
    fireEvent.click(screen.getByRole('tab', { name: 'Board' }));
    fireEvent.keyDown(screen.getByRole('article', { name: 'Quiz 1' }), { key: 'ArrowRight', altKey: true });
    expect(d.setStatus).toHaveBeenCalledWith('Quiz 1', 'doing');
    fireEvent.keyDown(screen.getByRole('article', { name: 'Mid exam' }), { key: 'ArrowRight', altKey: true });
    expect(d.toast).toHaveBeenLastCalledWith('An exam is sat, not started or submitted.');
    expect(screen.getByText('Nothing is in progress.')).toBeTruthy();
  });

  test.each([
    [{ state: 'error' as const }, 'Canvas did not sync'],
    [{ canvasConfigured: true }, 'Nothing listed yet'],
    [{ canvasConfigured: false }, 'Your deadlines show here'],
  ])('with no rows and %o it reads %s', (live, title) => {
    show(fake([], live));
    expect(screen.getByText(title)).toBeTruthy();
  });
});

test('Add a deadline adds the student’s own after the errors are mended', async () => {
  const d = Object.assign(fake([]), { addAssessment: vi.fn(), units: [] });
  show(d);
  fireEvent.click(screen.getByRole('button', { name: 'Add a deadline' }));
  fireEvent.click(await screen.findByRole('button', { name: 'Add' }));
  expect(screen.getByText('Which unit is this for?')).toBeTruthy();
  fireEvent.change(screen.getByPlaceholderText('MERQ3243'), { target: { value: 'merq3243' } });
  fireEvent.change(screen.getByPlaceholderText('Group presentation'), { target: { value: 'Talk' } });
  fireEvent.click(screen.getByRole('button', { name: 'Add' }));
  expect(d.addAssessment).toHaveBeenCalledWith({
    unit: 'MERQ3243',
    name: 'Talk',
    kind: 'assignment',
    due: null,
    weight: null,
  });
  expect(d.toast).toHaveBeenCalledWith('MERQ3243 Talk: added');
});

test('what is not for the student can be shown again', () => {
  const hidden = a({ id: 'Old quiz', due: at(2) });
  const d = Object.assign(fake([a({ id: 'Essay' })]), {
    notForMe: [hidden],
    notMine: { ids: ['Old quiz'], streams: { MERQ3243: ['MERQ3943'] }, answered: ['MERQ3243'] },
    setNotForMe: vi.fn(),
    setStreams: vi.fn(),
  });
  show(d);
  fireEvent.click(screen.getByRole('button', { name: "Show what's not for you (1)" }));
  expect(screen.getByText('All MERQ3943 work in MERQ3243 is hidden.')).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'Show again' }));
  expect(d.setNotForMe).toHaveBeenCalledWith('Old quiz', false);
  fireEvent.click(screen.getByRole('button', { name: 'Show it again' }));
  expect(d.setStreams).toHaveBeenCalledWith('MERQ3243', null);
});

test('the drawer opens from a row with its facts and the AI rule', () => {
  show(fake([a({ id: 'Essay', due: at(6, 17), weight: 40, ai: 'no' })]));
  fireEvent.click(screen.getAllByRole('row')[1]);
  const drawer = screen.getByRole('complementary', { name: 'Deadline details' });
  expect(within(drawer).getByText('Fri 6 Mar, 17:00')).toBeTruthy();
  expect(within(drawer).getByText('40%')).toBeTruthy();
  expect(
    within(drawer).getByText('This assessment does not allow AI. Lumora turns its AI help off for it.'),
  ).toBeTruthy();
});
