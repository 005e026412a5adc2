import { expect, test } from 'vitest';
import { firstAttention, type AttentionFacts } from './attention';

const calm: AttentionFacts = {
  canvas: 'connected',
  timetableStored: true,
  timetableError: null,
  feedError: null,
  ai: 'connected',
};

test.each<[string, Partial<AttentionFacts>, string | null]>([
  ['nothing wrong', {}, null],
  [
    'everything wrong: Canvas comes first',
    { canvas: 'attention', timetableError: 'gone', feedError: { title: 'x' }, ai: 'attention' },
    'canvas',
  ],
  ['the timetable failing and Canvas fine', { timetableError: 'returned 404' }, 'timetable'],
  [
    'a refresh error without a stored timetable',
    { timetableStored: false, timetableError: 'returned 404' },
    null,
  ],
  ['the feed and the AI key', { feedError: { title: 'x' }, ai: 'attention' }, 'canvas-feed'],
  ['only the AI key', { ai: 'attention' }, 'ai'],
  ['Canvas not connected is no attention', { canvas: 'off', ai: 'off' }, null],
])('%s', (_, facts, first) => {
  expect(firstAttention({ ...calm, ...facts })).toBe(first);
});
