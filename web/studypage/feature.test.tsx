import { describe, expect, test } from 'vitest';
import type { CardsDue } from '../shell/contracts/revision';
import { lending, renderHookWithFeatures } from '../testing/features';
import { useCardsDueGlance } from './feature';

const glance = (cards: CardsDue | null | undefined) =>
  renderHookWithFeatures(cards === undefined ? [] : [lending({ useCardsDue: () => cards })], () =>
    useCardsDueGlance(),
  ).result.current;

describe("the Study page's Today tile", () => {
  test.each([
    [
      { due: 12, minutes: 6 },
      { value: '12', sub: 'about 6 min' },
    ],
    [
      { due: 1, minutes: 1 },
      { value: '1', sub: 'about a minute' },
    ],
    [
      { due: 0, minutes: 0 },
      { value: '0', sub: 'Nothing due today' },
    ],
  ])('%j of cards reads %j', (cards, shown) => {
    expect(glance(cards)).toEqual([{ order: 3, label: 'Cards due', to: '/revise', ...shown }]);
  });

  test('no tile while the cards are being read or without revision', () => {
    expect(glance(null)).toEqual([]);
    expect(glance(undefined)).toEqual([]);
  });
});
