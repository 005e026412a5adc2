import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { emptyNotMine, type Assessment } from '../study/assessments/assessments';
import { CrossListQuestions } from './CrossListQuestions';

afterEach(cleanup);

const a = (id: string, name: string): Assessment => ({
  id,
  unit: 'MERQ3243',
  name,
  due: null,
  weight: null,
  status: 'todo',
  mark: null,
  ai: 'na',
});

test('asks which stream, and hides the others on a choice', () => {
  const data = {
    assessments: [a('1', 'MERQ3943 Essay'), a('2', 'MERQ3943 Quiz')],
    notMine: emptyNotMine(),
    setStreams: vi.fn(),
    toast: vi.fn(),
  };
  render(<CrossListQuestions data={data} />);
  expect(
    screen.getByText(
      "MERQ3243 has 2 deadlines for MERQ3943 too. If that isn't your stream, they aren't yours. Which are you in?",
    ),
  ).toBeTruthy();
  fireEvent.click(screen.getByRole('button', { name: 'MERQ3243' }));
  expect(data.setStreams).toHaveBeenCalledWith('MERQ3243', ['MERQ3943']);
  expect(data.toast).toHaveBeenCalledWith("Hiding MERQ3943 work. It's under Not for you on Deadlines.");
  fireEvent.click(screen.getByRole('button', { name: 'Both' }));
  expect(data.toast).toHaveBeenLastCalledWith("Keeping all of MERQ3243's work.");
});
