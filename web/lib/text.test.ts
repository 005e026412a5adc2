import { describe, expect, it } from 'vitest';
import { plural, timeAgo } from './text';

describe('small texts', () => {
  it('counts a noun', () => {
    expect([plural(1, 'unit'), plural(0, 'unit'), plural(2, 'class', 'classes')]).toEqual([
      '1 unit',
      '0 units',
      '2 classes',
    ]);
  });

  it('says how long ago', () => {
    const now = new Date(2026, 2, 4, 12);
    expect(timeAgo(new Date(now.getTime() - 30_000), now)).toBe('just now');
    expect(timeAgo(new Date(now.getTime() - 5 * 60_000), now)).toBe('5 min ago');
    expect(timeAgo(new Date(now.getTime() - 25 * 3_600_000), now)).toBe('yesterday');
    expect(timeAgo(new Date(now.getTime() - 72 * 3_600_000), now)).toBe('3 days ago');
    expect(timeAgo(new Date(now.getTime() - 3 * 3_600_000).toISOString(), now)).toBe('3 h ago');
    expect([timeAgo(null, now), timeAgo('not a date', now)]).toEqual(['', '']);
  });
});
