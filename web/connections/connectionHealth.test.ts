import { describe, expect, it } from 'vitest';
import { connectionsHealth, type HealthInput } from './connectionHealth';

describe('connection health', () => {
  const live = (over: Partial<HealthInput['live']> = {}): HealthInput['live'] => ({
    state: 'live',
    syncedAt: null,
    ai: false,
    timetableError: null,
    ...over,
  });
  const now = new Date(2026, 2, 4, 12);

  it.each([
    [{ live: live({ state: 'error' }) }, 'Needs attention', ['Canvas']],
    [
      { live: live({ timetableError: 'x', ai: true }), feedError: true, aiKeyRejected: true },
      'Needs attention',
      ['Timetable', 'Calendar feed', 'AI'],
    ],
    [{ live: live({ state: 'syncing' }) }, 'Syncing', []],
    [{ live: live({ syncedAt: new Date(now.getTime() - 5 * 60_000) }) }, 'Synced 5 min ago', []],
    [{ live: live() }, 'Connected', []],
    [{ live: live({ state: 'empty' }) }, 'Not connected', []],
  ] as const)('%#: %s', (input, text, needs) => {
    const h = connectionsHealth(input as HealthInput, now);
    expect([h.text, h.needs]).toEqual([text, needs]);
  });
});
