import { describe, expect, test } from 'vitest';
import {
  foundText,
  foundUnitsText,
  mergedTone,
  syncedAgo,
  tildePath,
  weeklyClassCount,
} from './connectionTexts';

const now = new Date(2026, 3, 15, 10, 0);

describe('texts', () => {
  test('counts and paths', () => {
    expect(foundUnitsText(1, 3)).toBe('Found 1 unit · 3 deadlines');
    expect(foundText([{ unit: 'A1000' }, { unit: 'A1000' }, { unit: null }])).toBe(
      'Found 3 deadlines across 1 unit',
    );
    expect(foundText([{}])).toBe('Found 1 deadline');
    expect([
      tildePath('/Users/ada/Documents/Lumora/'),
      tildePath('/Users/ada'),
      tildePath('/'),
      tildePath(''),
      tildePath('/srv/x'),
    ]).toEqual(['~/Documents/Lumora', '~', '/', '', '/srv/x']);
    expect(mergedTone('off', 'attention')).toBe('attention');
    expect(mergedTone('attention', 'connected')).toBe('connected');
    expect(mergedTone('off', 'connected', false)).toBe('off');
    expect(syncedAgo(new Date(now.getTime() - 5 * 60_000), now)).toBe('synced 5 minutes ago');
    expect(syncedAgo(null, now)).toBe('');
  });

  test('the busiest seven days of future classes', () => {
    const at = (d: number, h = 9) => ({ start: new Date(2026, 3, 15 + d, h).toISOString() });
    expect(weeklyClassCount([at(-1), at(0, 12), at(1), at(3), at(7, 8), at(8), at(9)], now)).toBe(4);
    expect(weeklyClassCount([], now)).toBe(0);
  });
});
