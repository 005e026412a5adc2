import { cleanup, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, test } from 'vitest';
import type { ZazValue } from '../study/ZazProvider';
import { bandLine, marksCardFigures } from './marksCard';
import { UnitsView } from './UnitsPage';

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
