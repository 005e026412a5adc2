// The main window's side of Vessa's reminders: the minute tick over the study data, and the one
// way other areas put a notice on the desktop.
import { useEffect, useRef, useState } from 'react';
import { isDesktopApp } from '../../bridge';
import { heldMarkIds } from '../../notifications/changeDigest';
import { readChangeDigest } from '../../notifications/digestStore';
import {
  countNoticeSent,
  noticeSpendToday,
  noticesNow,
  useNoticesFeed,
} from '../../notifications/noticesStore';
import type { VessaNotice } from '../../shell/contracts/reminders';
import { useSlot } from '../../shell/registry';
import { useZaz, type ZazValue } from '../../study/data/ZazProvider';
import { minutesOfDay } from '../../study/terms/dates';
import { classItemsOn } from '../../study/timetable/classes';
import { postVessaNotice as postNotice, vessaNotifySeed } from '../bridge';
import { createReminderTick, reminderTickMs, type ReminderSources, type ReminderTick } from './tick';
import type { ReminderBlock } from './texts';

/** Offers a notice to the desktop with the student's local time of day; true when it was shown. */
export const postVessaNotice = (notice: VessaNotice, now: Date = new Date()): Promise<boolean> =>
  postNotice({ id: notice.id, title: notice.title, body: notice.body, now: minutesOfDay(now) });

type StudyView = Pick<ZazValue, 'live' | 'units' | 'assessments' | 'timetable'>;

/** Whether the sync and the notices read after it are done, so a first run can take all of it in. */
export function studyDataSettled(live: ZazValue['live'], feed: 'idle' | 'loading' | 'ready'): boolean {
  if (live.state === 'syncing') return false;
  if (live.state === 'live' && live.canvasConfigured) return feed === 'ready';
  return feed !== 'loading';
}

/** What the tick reads of the study data at a moment. */
function reminderSources(
  study: StudyView,
  blocks: readonly ReminderBlock[],
  settled: boolean,
  now: Date,
): ReminderSources {
  const digest = readChangeDigest();
  return {
    classes: classItemsOn(now, {}, study.timetable?.events ?? null).map((c) => ({
      key: c.key ?? '',
      title: c.title,
      unit: c.unit ?? null,
      where: c.where ?? null,
      start: c.start,
    })),
    assessments: study.assessments,
    marks: heldMarkIds(digest, study.assessments),
    blocks,
    notices: noticesNow(digest.items, study.units, now),
    settled,
  };
}

let current: ReminderTick | null = null;

/** Runs the reminders while the main window's page lives (in the desktop app only). */
export function useReminders(): void {
  const study = useZaz();
  const feed = useNoticesFeed().state;
  const blockStore = useSlot('studyBlockStore');
  const settled = studyDataSettled(study.live, feed);
  const latest = useRef({ study: study as StudyView, settled });
  latest.current = { study, settled };

  const [tick] = useState(() =>
    createReminderTick({
      now: () => new Date(),
      read: (now) =>
        reminderSources(
          latest.current.study,
          (blockStore?.allStudyBlocks() ?? []).map(({ unit, block }) => ({
            id: block.id,
            title: block.title,
            unit: unit || null,
            date: block.date,
            start: block.start,
          })),
          latest.current.settled,
          now,
        ),
      seed: vessaNotifySeed,
      notify: postNotice,
      spentToday: noticeSpendToday,
      countSent: countNoticeSent,
    }),
  );

  useEffect(() => {
    // One tick per page: a second one would find the install taken in by the first and announce
    // everything the first run had found.
    if (!isDesktopApp() || (current && current !== tick)) return;
    current = tick;
    void tick.run();
    const timer = setInterval(() => void tick.run(), reminderTickMs);
    return () => {
      clearInterval(timer);
      if (current === tick) current = null;
    };
  }, [tick]);

  // The first taking-in waits for the data; it need not wait for the next minute as well.
  useEffect(() => {
    if (settled && current === tick) void tick.run();
  }, [settled, tick]);
}

export function Reminders(): null {
  useReminders();
  return null;
}
