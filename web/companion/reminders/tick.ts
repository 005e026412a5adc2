// The reminders' minute tick: on the first run of an install what is already due is taken in
// without a word; after that each reminder is offered to the back end, which shows each id once.
import type { Notice } from '../../notifications/notices';
import { isoDate, minutesOfDay } from '../../study/terms/dates';
import { recentNotices, reminderCandidates, reminderTexts, type ReminderInputs } from './texts';

export const reminderTickMs = 60_000;
/** How long the first taking-in waits for the rest of the study data once some of it is there. */
export const seedWaitMs = 120_000;

export interface ReminderSources extends ReminderInputs {
  notices: readonly Notice[];
  /** The study data has come in (the sync and the notices that follow it are done). */
  settled: boolean;
}

export interface ReminderPorts {
  now(): Date;
  read(now: Date): ReminderSources;
  /** True when this call took in the install's first run (or failed). */
  seed(ids: string[]): Promise<boolean>;
  /** True when the desktop showed it. */
  notify(notice: { id: string; title: string; body: string; now: number }): Promise<boolean>;
  spentToday(day: string): number;
  countSent(day: string): void;
}

export interface ReminderTick {
  /** One tick; a tick that finds the last one still waiting does nothing. */
  run(): Promise<void>;
}

/** A tick with its own seeding flag, which lives as long as the window's page. */
export function createReminderTick(ports: ReminderPorts): ReminderTick {
  let seeded = false;
  let waitingSince: number | null = null;
  let running = false;

  async function once(): Promise<void> {
    const now = ports.now();
    const sources = ports.read(now);
    const day = isoDate(now);
    const reminders = reminderTexts(now, sources);
    const notices = reminderCandidates(now, sources.notices, ports.spentToday(day));
    if (!seeded) {
      const all = [...reminders, ...recentNotices(now, sources.notices)];
      if (all.length === 0) return;
      // Study data comes in stages (stored timetable, then the sync, then its notices); taking in
      // only the first stage would announce everything the later ones bring as new.
      if (!sources.settled) {
        waitingSince ??= now.getTime();
        if (now.getTime() - waitingSince < seedWaitMs) return;
      }
      seeded = true;
      if (await ports.seed(all.map((r) => r.id))) return;
    }
    const minutes = minutesOfDay(now);
    for (const r of reminders) void ports.notify({ id: r.id, title: r.title, body: r.body, now: minutes });
    for (const n of notices) {
      if (await ports.notify({ id: n.id, title: n.title, body: n.body, now: minutes })) ports.countSent(day);
    }
  }

  return {
    async run() {
      if (running) return;
      running = true;
      try {
        await once();
      } finally {
        running = false;
      }
    },
  };
}
