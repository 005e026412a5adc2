import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { Assessment } from '../study/assessments/assessments';
import { hurdlesKey, resetHurdlesForTests } from './hurdles';
import { WhereYouStand } from './WhereYouStand';

afterEach(() => resetHurdlesForTests());

const a = (over: Partial<Assessment> & { id: string }): Assessment =>
  ({
    unit: 'MERQ3243',
    name: over.id,
    due: null,
    weight: null,
    status: 'todo',
    mark: null,
    ai: 'na',
    ...over,
  }) as Assessment;

const semester = [
  a({ id: 'Quiz', due: '2026-03-10T12:00:00.000Z', weight: 20, mark: 80, status: 'marked' }),
  a({ id: 'Essay', due: '2026-04-10T12:00:00.000Z', weight: 30, mark: 70, status: 'marked' }),
  a({ id: 'Final exam', weight: 50, final: true, kind: 'exam' }),
  a({ id: 'Reading log' }),
  a({ id: 'Practice quiz', weight: 5, excluded: true }),
  a({ id: 'Other unit', unit: 'ABCD1000', weight: 100, mark: 10 }),
];

const show = (assessments: Assessment[], held: string[] = [], onSetWeights = vi.fn()) =>
  render(
    <WhereYouStand
      code="MERQ3243"
      assessments={assessments}
      held={new Set(held)}
      onSetWeights={onSetWeights}
    />,
  );

const region = () => screen.getByRole('region', { name: 'Where you stand' });
const band = (title: string) =>
  within(screen.getByRole('group', { name: 'What each band needs' })).getByText(title).parentElement!
    .textContent;

describe('Where you stand', () => {
  test('a held mark counts as not marked until it is opened', () => {
    show(semester, ['Essay']);
    expect(within(region()).getByText('20% marked, 16 banked')).toBeTruthy();
    expect(within(region()).getByText('Average on the 20% marked').parentElement!.textContent).toContain(
      '80.0Distinction',
    );
    const essay = within(screen.getByRole('group', { name: 'Marks' }))
      .getByText('Essay')
      .closest('tr')!;
    expect(essay.textContent).toBe('Essay30%New mark');
  });

  test('with the marks open: the headline, the figures, each band and the marks table', () => {
    show(semester);
    expect(within(region()).getByText('50% marked, 37 banked')).toBeTruthy();
    // 74 expected on nothing else: everything left is the final exam.
    expect(screen.getByText('You need 56 on the final exam for a Credit.')).toBeTruthy();
    expect(band('Pass, 50 and up')).toBe('Pass, 50 and up26on the final exam');
    expect(band('High Distinction, 85 and up')).toBe('High Distinction, 85 and up96on the final exam');
    expect(screen.getByText('Still to come').parentElement!.textContent).toBe('Still to come50%1 assessment');
    expect(screen.queryByText('Use my average')).toBeNull();
    const rows = within(screen.getByRole('group', { name: 'Marks' }))
      .getAllByRole('row')
      .slice(1)
      .map((r) => r.textContent);
    expect(rows).toEqual([
      'Quiz20%80.016 of 20',
      'Essay30%70.021 of 30',
      'Final exam50%Not marked',
      'Reading logNo weightNot marked',
    ]);
    expect(region().textContent).toContain('1 with no weight left out · 1 you said does not count');
  });

  test('a hurdle of 50 on the final exam raises the Pass need to 50, and removing it lowers it again', () => {
    show(semester);
    fireEvent.click(screen.getByRole('button', { name: 'Add a hurdle' }));
    fireEvent.change(screen.getByRole('combobox', { name: 'Assessment with a hurdle' }), {
      target: { value: 'Final exam' },
    });
    fireEvent.change(screen.getByRole('spinbutton', { name: 'At least' }), { target: { value: '49.6' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save hurdle' }));
    expect(JSON.parse(localStorage.getItem(hurdlesKey)!)).toEqual({ 'Final exam': 50 });
    expect(band('Pass, 50 and up')).toBe('Pass, 50 and up50on the final exam');
    const hurdles = screen.getByRole('group', { name: 'Hurdles' });
    expect(within(hurdles).getByText('Final exam').parentElement!.textContent).toContain(
      'at least 50Not sat yet',
    );
    fireEvent.click(within(hurdles).getByRole('button', { name: 'Remove the hurdle on Final exam' }));
    expect(band('Pass, 50 and up')).toBe('Pass, 50 and up26on the final exam');
    expect(within(hurdles).getByText(/^None recorded\./)).toBeTruthy();
  });

  test("another window's hurdle shows here too", () => {
    show(semester);
    localStorage.setItem(hurdlesKey, JSON.stringify({ 'Final exam': 60 }));
    act(() => void window.dispatchEvent(new StorageEvent('storage', { key: hurdlesKey })));
    expect(band('Pass, 50 and up')).toBe('Pass, 50 and up60on the final exam');
  });

  test('a missed hurdle is flagged, and an out-of-range minimum cannot be saved', () => {
    localStorage.setItem(hurdlesKey, JSON.stringify({ Essay: 75 }));
    show(semester);
    expect(within(screen.getByRole('group', { name: 'Hurdles' })).getByText('Missed')).toBeTruthy();
    expect(screen.getByText(/^A hurdle was missed\./)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Add a hurdle' }));
    fireEvent.change(screen.getByRole('spinbutton', { name: 'At least' }), { target: { value: '101' } });
    expect((screen.getByRole('button', { name: 'Save hurdle' }) as HTMLButtonElement).disabled).toBe(true);
  });

  test('the expectation slider moves the projection, and Use my average drops it', () => {
    const withOther = [...semester, a({ id: 'Report', weight: 10 })];
    show(withOther.map((x) => (x.id === 'Final exam' ? { ...x, weight: 40 } : x)));
    const slider = screen.getByRole('slider', {
      name: /^Expecting 74 on the 10% still to come before the final exam/,
    });
    fireEvent.change(slider, { target: { value: '90' } });
    expect(screen.getByText('If you average 90 on the rest')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Use my average' }));
    expect(screen.getByText('If you average 74 on the rest')).toBeTruthy();
  });

  test.each([
    ['no assessments', [], 'No assessments yet'],
    ['no weights', [a({ id: 'Essay' })], 'No weights for this unit yet'],
  ])('with %s it says so', (_, rows, title) => {
    const onSetWeights = vi.fn();
    show(rows, [], onSetWeights);
    expect(within(region()).getByText(title)).toBeTruthy();
    if (rows.length) {
      fireEvent.click(screen.getByRole('button', { name: 'Set weights' }));
      expect(onSetWeights).toHaveBeenCalled();
    }
  });

  test('everything marked: the final mark, and no band table', () => {
    show([a({ id: 'Quiz', weight: 40, mark: 90 }), a({ id: 'Essay', weight: 60, mark: 80 })]);
    expect(screen.getByText('Final mark').parentElement!.textContent).toBe('Final mark84.0Distinction');
    expect(screen.queryByRole('group', { name: 'What each band needs' })).toBeNull();
    expect(
      screen.getByText('Everything is marked, and the unit finished below a High Distinction.'),
    ).toBeTruthy();
  });
});
