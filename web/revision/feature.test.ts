import { expect, it } from 'vitest';
import { cardsDueGlance, revisionFeature, untilMidnight } from './feature';
import { fileTimeZone } from '../testing';

fileTimeZone();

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

it('registers the Revise page and shows the Today tile only while cards are due', () => {
  const { id, label, group, order, path, routes } = revisionFeature;
  expect([id, label, group, order, path, routes.map((r) => r.path)]).toEqual([
    'revise',
    'Revise',
    'plan',
    5,
    '/revise',
    ['/revise'],
  ]);
  expect(cardsDueGlance(null)).toEqual([]);
  expect(cardsDueGlance({ due: 0, minutes: 0 })).toEqual([]);
  expect(cardsDueGlance({ due: 12, minutes: 3 })).toEqual([
    { order: 1.5, label: 'Cards due', value: '12', sub: 'about 3 min in Revise', to: '/revise' },
  ]);
});
