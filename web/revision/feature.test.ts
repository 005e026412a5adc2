import { afterAll, expect, it } from 'vitest';
import { untilMidnight } from './feature';

const zone = process.env.TZ;
afterAll(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

// The count moves to the next day's cards at the student's own midnight, a long or short day included.
it.each([
  ['Australia/Sydney', '2026-03-02T12:00:00Z', 60 * 60_000],
  ['Australia/Sydney', '2026-04-04T13:00:00Z', 25 * 60 * 60_000],
  ['America/New_York', '2026-03-08T04:30:00Z', 30 * 60_000],
  ['America/New_York', '2026-03-08T05:00:00Z', 23 * 60 * 60_000],
])('in %s at %s the next midnight is %i ms away', (tz, at, ms) => {
  process.env.TZ = tz;
  expect(untilMidnight(new Date(at))).toBe(ms);
});
