import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { digestKey, resetChangeDigestForTests } from '../notifications/digestStore';
import { WhatChanged } from './WhatChanged';

const now = new Date(2026, 2, 4, 13);
const at = new Date(2026, 2, 4, 9).toISOString();
const baseline = { v: 1, at, assessments: {}, files: {}, announcements: {} };
const items = [
  { id: 'mark:a1', kind: 'mark', unit: 'MERQ3243', title: 'Essay', at, assessmentId: 'a1', mark: 72.5 },
  {
    id: 'moved:a2',
    kind: 'moved',
    unit: 'MERQ3243',
    title: 'Quiz',
    at,
    assessmentId: 'a2',
    from: new Date(2026, 2, 6, 9).toISOString(),
    to: new Date(2026, 2, 9, 9).toISOString(),
  },
  ...['Week 1', 'Week 2', 'Week 3'].map((t, i) => ({
    id: `file:MERQ3243:${i}`,
    kind: 'file',
    unit: 'MERQ3243',
    title: t,
    at,
  })),
  { id: 'ann:1', kind: 'announcement', unit: 'MERQ3243', title: 'Room change', at },
];

const store = (digest: object) => {
  localStorage.setItem(digestKey, JSON.stringify({ v: 1, since: at, revealed: [], ...digest }));
  resetChangeDigestForTests();
};
const show = (props: Partial<Parameters<typeof WhatChanged>[0]> = {}) =>
  render(
    <MemoryRouter>
      <WhatChanged now={now} {...props} />
    </MemoryRouter>,
  );

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  resetChangeDigestForTests();
});

describe('What changed', () => {
  test('on Today, only moved due dates and files, grouped', () => {
    store({ baseline, items });
    show();
    const texts = screen.getAllByRole('listitem').map((li) => li.textContent);
    expect(texts).toEqual([
      'Due date moved MERQ3243 Quiz, Fri 6 Mar → Mon 9 Mar09:00',
      '3 new files MERQ3243: Week 1 and 2 more09:00',
    ]);
  });

  test('elsewhere, a released mark is held until opened, and an announcement opens the reader', () => {
    store({ baseline, items });
    const open = vi.fn();
    show({ full: true, onAnnouncement: open, onAllAnnouncements: () => {} });
    expect(screen.getByText(/Mark released for MERQ3243 Essay/)).toBeTruthy();
    expect(screen.queryByText('72.5%')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Open to see' }));
    expect(screen.getByText('72.5%')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /^Announcement MERQ3243: Room change/ }));
    expect(open).toHaveBeenCalledWith('ann:1');
    expect(screen.getByRole('button', { name: 'All announcements' })).toBeTruthy();
  });

  test.each([
    [false, true, 'Nothing new since you last looked. Moved due dates and new files show here.'],
    [false, false, 'Moved due dates and new files show here from your next sync.'],
    [
      true,
      true,
      'Nothing new since you last looked. Released marks, moved due dates, new files and announcements show here.',
    ],
    [
      true,
      false,
      'Released marks, moved due dates, new files and announcements show here from your next sync.',
    ],
  ])('empty, full %s, with a baseline %s', (full, withBaseline, text) => {
    store({ baseline: withBaseline ? baseline : null, items: [] });
    show({ full });
    expect(screen.getByText(text)).toBeTruthy();
  });

  test('beyond six entries, Show all and Show fewer', () => {
    store({
      baseline,
      items: Array.from({ length: 8 }, (_, i) => ({
        id: `file:U${i}:1`,
        kind: 'file',
        unit: `UNIT100${i}`,
        title: `Slides ${i}`,
        at,
      })),
    });
    show();
    expect(screen.getAllByRole('listitem')).toHaveLength(6);
    fireEvent.click(screen.getByRole('button', { name: 'Show all 8' }));
    expect(screen.getAllByRole('listitem')).toHaveLength(8);
    fireEvent.click(screen.getByRole('button', { name: 'Show fewer' }));
    expect(screen.getAllByRole('listitem')).toHaveLength(6);
  });
});
