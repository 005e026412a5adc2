import { describe, expect, test } from 'vitest';
import { dueInfo, dueText, dueUrgency } from './due';

const now = new Date(2026, 2, 10, 9, 0); // a Tuesday morning
const at = (hours: number) => new Date(now.getTime() + hours * 3_600_000);

describe('dueText', () => {
  test.each([
    ['in 30 minutes', at(0.5), 'in 30 min'],
    ['in 10 seconds', at(10 / 3600), 'in 1 min'],
    ['overdue by 30 minutes', at(-0.5), 'overdue'],
    ['overdue by 5 hours', at(-5), 'overdue by 5 h'],
    ['overdue by 50 hours', at(-50), 'overdue by 2 days'],
    ['later the same day', at(6), 'in 6 h'],
    ['the next morning', at(24), 'tomorrow'],
    ['just after midnight', at(15.5), 'tomorrow'],
    ['in 3 calendar days', at(70), 'in 3 days'],
    ['in 13 days', at(13 * 24), 'in 13 days'],
    ['in 20 days', at(20 * 24), 'in 3 weeks'],
  ])('%s', (_, due, out) => {
    expect(dueText(due, now)).toBe(out);
  });

  test.each([null, undefined, '', 'not a date'])('%o has no due date', (due) => {
    expect(dueText(due, now)).toBe('no due date');
  });
});

test.each([
  [-10, 'urgent'],
  [48, 'urgent'],
  [48.5, 'soon'],
  [168, 'soon'],
  [168.1, 'none'],
  [Infinity, 'none'],
] as const)('%s hours left is %s', (hours, urgency) => {
  expect(dueUrgency(hours)).toBe(urgency);
});

test('dueInfo gathers text, class and urgency', () => {
  expect(dueInfo(at(-3), now)).toMatchObject({
    text: 'overdue by 3 h',
    urgency: 'urgent',
    overdue: true,
    hours: -3,
  });
  expect(dueInfo(at(-3), now).className).toContain('text-urgent-text');
  expect(dueInfo(null, now)).toMatchObject({ date: null, hours: Infinity, urgency: 'none', overdue: false });
});
