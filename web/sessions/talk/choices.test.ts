import { describe, expect, it } from 'vitest';
import { activeTalkChoice, shownGroups } from './choices';

describe('the open spoken mode', () => {
  it.each([
    ['the parameter', 'teachback', false, undefined, 'teachback'],
    ['the default', null, false, undefined, 'explain'],
    ["the page's choice", 'nonsense', false, 'quiz', 'quiz'],
    [
      'memorise under No-AI mode, even when the parameter says explain',
      'explain',
      true,
      undefined,
      'memorise',
    ],
  ] as const)('is %s', (_, param, noAi, initial, open) => {
    expect(activeTalkChoice(param, shownGroups(noAi), noAi, initial)).toBe(open);
  });

  it('shows only the groups with modes that work without the assistant under No-AI mode', () => {
    expect(shownGroups(true).map((g) => g.id)).toEqual(['memorise', 'practice']);
    expect(shownGroups(false).map((g) => g.id)).toEqual(['learn', 'memorise', 'practice']);
  });
});
