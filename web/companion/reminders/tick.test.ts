import { describe, expect, test } from 'vitest';
import type { Notice } from '../../notifications/notices';
import { createReminderTick, seedWaitMs, type ReminderSources } from './tick';
import type { ReminderAssessment, ReminderClass } from './texts';
import { fileTimeZone } from '../../testing';

fileTimeZone('Australia/Sydney');

const minute = 60_000;

// The back end's side as the reminders see it: each id shown once, nothing in quiet hours, and
// the first run of the install taken in once.
function fakeDesk({ seeded = false, quiet = null as [number, number] | null } = {}) {
  const notified = new Set<string>();
  let isSeeded = seeded;
  const desk = {
    shown: [] as string[],
    seeds: [] as string[][],
    times: [] as number[],
    async seed(ids: string[]) {
      desk.seeds.push(ids);
      if (isSeeded) return false;
      for (const id of ids) notified.add(id);
      isSeeded = true;
      return true;
    },
    async notify(n: { id: string; title: string; body: string; now: number }) {
      desk.times.push(n.now);
      if (quiet && (n.now >= quiet[0] || n.now < quiet[1])) return false;
      if (notified.has(n.id)) return false;
      notified.add(n.id);
      desk.shown.push(n.title);
      return true;
    },
  };
  return desk;
}

// A small semester as the main window sees it at each stage of its arrival.
const lecture = (start: Date): ReminderClass => ({
  key: 'merq-lec-w4',
  title: 'Lecture',
  unit: 'MERQ3243',
  where: 'Room 101',
  start,
});
const quiz1: ReminderAssessment = {
  id: '101:1011',
  unit: 'MERQ3243',
  name: 'Weekly quiz 1',
  due: '2026-03-06T06:59:00Z',
  status: 'marked',
  mark: 8,
};
const quiz2: ReminderAssessment = {
  id: '101:1012',
  unit: 'MERQ3243',
  name: 'Weekly quiz 2',
  due: '2026-03-18T06:59:00Z', // 5:59 pm in Sydney
  status: 'todo',
  mark: null,
};
const lab1: ReminderAssessment = {
  id: '103:1031',
  unit: 'STAT2010',
  name: 'Lab report 1',
  due: '2026-03-13T06:59:00Z',
  status: 'marked',
  mark: 17,
};
const post = (id: string, minutesAgo: number, now: Date): Notice => ({
  id,
  kind: 'announcement',
  unit: 'MERQ3243',
  title: `Post ${id}`,
  preview: '',
  from: null,
  at: new Date(now.getTime() - minutesAgo * minute).toISOString(),
  unread: true,
  ref: id,
});

const empty: ReminderSources = {
  classes: [],
  assessments: [],
  marks: new Set(),
  blocks: [],
  notices: [],
  settled: false,
};

function harness(desk: ReturnType<typeof fakeDesk>, start: Date) {
  let clock = start.getTime();
  let sources = empty;
  const spent = new Map<string, number>();
  const tick = createReminderTick({
    now: () => new Date(clock),
    read: () => sources,
    seed: (ids) => desk.seed(ids),
    notify: (n) => desk.notify(n),
    spentToday: (day) => spent.get(day) ?? 0,
    countSent: (day) => spent.set(day, (spent.get(day) ?? 0) + 1),
  });
  return {
    spent,
    set: (next: Partial<ReminderSources>) => (sources = { ...sources, ...next }),
    at: (ms: number) => (clock = start.getTime() + ms),
    run: async () => {
      await tick.run();
      // The study reminders are sent without waiting; let their answers land.
      await new Promise((r) => setTimeout(r, 0));
    },
  };
}

describe('the reminder tick', () => {
  const nine = new Date(2026, 2, 18, 9, 0);

  test('a first run whose study data arrives in stages takes all of it in and announces none of it', async () => {
    const desk = fakeDesk();
    const h = harness(desk, nine);
    // The stored timetable is there at once; the sync is still running.
    h.set({ classes: [lecture(new Date(2026, 2, 18, 9, 10))] });
    await h.run();
    expect(desk.seeds).toEqual([]);
    // The sync brings an old mark, an item due tonight and the day's announcements.
    h.set({ assessments: [quiz1, quiz2], notices: [1, 2, 3, 4].map((n) => post(`ann:${n}`, n * 60, nine)) });
    await h.run();
    expect(desk.seeds).toEqual([]);
    h.set({ settled: true });
    await h.run();
    expect(desk.seeds).toEqual([
      ['class:merq-lec-w4:2026-03-18', 'due:101:1012', 'ann:1', 'ann:2', 'ann:3', 'ann:4'],
    ]);
    for (const m of [1, 2, 30]) {
      h.at(m * minute);
      await h.run();
    }
    expect(desk.shown).toEqual([]);
    expect(desk.seeds).toHaveLength(1);
    expect(h.spent.size).toBe(0);
  });

  test('after the first run only what is new is announced, each once; an old mark never', async () => {
    const desk = fakeDesk();
    const h = harness(desk, nine);
    h.set({ settled: true, assessments: [quiz1, quiz2] });
    await h.run();
    expect(desk.shown).toEqual([]);
    // The next sync releases the lab report's mark and the student plans a block at 9:20.
    h.at(12 * minute);
    h.set({
      assessments: [quiz1, quiz2, lab1],
      marks: new Set([lab1.id]),
      blocks: [{ id: 'b1', title: 'Lab report 2', unit: 'STAT2010', date: '2026-03-18', start: '09:20' }],
    });
    await h.run();
    expect(desk.shown).toEqual(['STAT2010 mark released', 'STAT2010 study block in 8 minutes']);
    for (const m of [13, 14, 15]) {
      h.at(m * minute);
      await h.run();
    }
    expect(desk.shown).toHaveLength(2);
  });

  test('the first taking-in waits for the rest of the study data only so long', async () => {
    const desk = fakeDesk();
    const h = harness(desk, nine);
    // Nothing for a while (the student is still connecting things), then a first part arrives.
    await h.run();
    const arrived = 30 * minute;
    h.at(arrived);
    h.set({ assessments: [quiz2] });
    await h.run();
    h.at(arrived + seedWaitMs - minute);
    await h.run();
    expect(desk.seeds).toEqual([]);
    h.at(arrived + seedWaitMs);
    await h.run();
    expect(desk.seeds).toEqual([['due:101:1012']]);
  });

  test('an install taken in before announces from its first tick, on the local clock', async () => {
    const desk = fakeDesk({ seeded: true });
    // 9:00 in Sydney is 22:00 the day before on the UTC clock.
    const h = harness(desk, new Date('2026-03-17T22:00:00Z'));
    h.set({ settled: true, classes: [lecture(new Date(2026, 2, 18, 9, 10))], assessments: [quiz2] });
    await h.run();
    expect(desk.seeds).toHaveLength(1);
    expect(desk.shown).toEqual(['MERQ3243 in 10 minutes', 'MERQ3243 due today']);
    expect(desk.times).toEqual([9 * 60, 9 * 60]);
    // Seeding is asked once in the page's life, whatever the answer.
    h.at(minute);
    await h.run();
    expect(desk.seeds).toHaveLength(1);
  });

  test('a seeding that failed counts as taken in: that tick posts nothing, the next goes on', async () => {
    const desk = fakeDesk({ seeded: true });
    const failing = { ...desk, seed: async (ids: string[]) => (desk.seeds.push(ids), true) };
    const h = harness(failing as typeof desk, nine);
    h.set({ settled: true, assessments: [quiz2] });
    await h.run();
    expect(desk.shown).toEqual([]);
    h.at(minute);
    await h.run();
    expect(desk.shown).toEqual(['MERQ3243 due today']);
    expect(desk.seeds).toHaveLength(1);
  });

  test('a reminder refused in quiet hours is offered again while its window lasts, and spends no notice', async () => {
    const desk = fakeDesk({ seeded: true, quiet: [22 * 60, 7 * 60] });
    const sixFifty = new Date(2026, 2, 18, 6, 50);
    const h = harness(desk, sixFifty);
    h.set({
      settled: true,
      classes: [lecture(new Date(2026, 2, 18, 7, 5))],
      notices: [post('ann:1', 30, sixFifty)],
    });
    await h.run();
    h.at(5 * minute);
    await h.run();
    expect(desk.shown).toEqual([]);
    expect(h.spent.size).toBe(0);
    h.at(10 * minute);
    await h.run();
    expect(desk.shown).toEqual(['MERQ3243 in 5 minutes', 'MERQ3243 announcement']);
    expect([...h.spent]).toEqual([['2026-03-18', 1]]);
  });

  test("notices go one at a time within the day's budget, and only shown ones count", async () => {
    const desk = fakeDesk({ seeded: true });
    const h = harness(desk, nine);
    const posts = [1, 2, 3, 4, 5].map((n) => post(`ann:${n}`, n, nine));
    h.set({ settled: true, notices: posts });
    h.spent.set('2026-03-18', 1);
    // The desktop could not show the newest one.
    const notify = desk.notify;
    desk.notify = async (n) => n.id !== 'ann:1' && notify(n);
    await h.run();
    expect(desk.shown).toEqual(['MERQ3243 announcement']);
    expect(h.spent.get('2026-03-18')).toBe(2);
    desk.notify = notify;
    h.at(minute);
    await h.run();
    expect(desk.shown).toHaveLength(2);
    expect(h.spent.get('2026-03-18')).toBe(3);
    // The budget is spent for the day; the next day starts again.
    h.at(2 * minute);
    await h.run();
    expect(desk.shown).toHaveLength(2);
    h.set({ notices: [post('ann:late', 30, new Date(2026, 2, 19, 0, 10))] });
    h.at(15 * 60 * minute + 10 * minute);
    await h.run();
    expect(desk.shown).toHaveLength(3);
  });

  test('a tick that finds the last one still waiting on the back end does nothing', async () => {
    let release: (shown: boolean) => void = () => {};
    const asked: string[] = [];
    const tick = createReminderTick({
      now: () => nine,
      read: () => ({ ...empty, settled: true, notices: [post('ann:1', 5, nine)] }),
      seed: async () => false,
      notify: (n) => {
        asked.push(n.id);
        return new Promise((r) => (release = r));
      },
      spentToday: () => 0,
      countSent: () => {},
    });
    const first = tick.run();
    await new Promise((r) => setTimeout(r, 0));
    await tick.run();
    expect(asked).toEqual(['ann:1']);
    release(true);
    await first;
  });
});
