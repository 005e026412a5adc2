// Rebuilds the change digest once after each sync, and reads the notices beside it.

import { useEffect, useRef } from 'react';
import { loadAnnouncements, sortPosts } from '../platform/announcements';
import { canvasInbox, moduleFiles } from '../platform/canvasReads';
import { digestSnapshot } from './changeDigest';
import { digestActions, readChangeDigest } from './digestStore';
import type { Post } from './notices';
import { feedActions } from './noticesStore';
import type { Unit } from '../study/data/studyMerge';
import { useZaz } from '../study/data/ZazProvider';

async function readInbox(): Promise<void> {
  try {
    feedActions.inbox(await canvasInbox());
  } catch {
    feedActions.inboxFailed();
  }
}

async function unitAnnouncements(code: string): Promise<Post[] | null> {
  try {
    return (await loadAnnouncements([code])).posts;
  } catch {
    return null;
  }
}

/** The notifications' "Try again": announcements of the given units and the inbox, read again. */
export async function refreshNotices(units: readonly string[]): Promise<void> {
  feedActions.begin();
  const [announcements] = await Promise.all([
    loadAnnouncements(units).catch(() => ({ posts: [] as Post[], failed: [...units] })),
    readInbox(),
  ]);
  feedActions.announcements(announcements.posts, announcements.failed);
  feedActions.done();
}

/** One rebuild for one sync time; the digest is folded in unless a newer baseline came first. */
export async function rebuildDigest(
  syncedAt: Date,
  units: readonly Unit[],
  assessments: Parameters<typeof digestSnapshot>[0]['assessments'],
): Promise<void> {
  feedActions.begin();
  const inbox = readInbox();
  const files: Record<string, { id: string; title: string }[]> = {};
  const announcements: Record<string, { title: string; at: string | null }[]> = {};
  const posts: Post[] = [];
  const failed: string[] = [];
  await Promise.all(
    units.map(async (unit) => {
      const [unitFiles, unitPosts] = await Promise.all([
        unit.courseId ? moduleFiles(unit.courseId).catch(() => null) : Promise.resolve(null),
        unitAnnouncements(unit.code),
      ]);
      if (unitFiles) files[unit.code] = unitFiles.map((f) => ({ id: f.fileId, title: f.title }));
      if (unitPosts) {
        posts.push(...unitPosts);
        announcements[unit.code] = unitPosts.map((p) => ({
          title: p.title,
          at: p.posted ? p.posted.toISOString() : null,
        }));
      } else failed.push(unit.code);
    }),
  );
  feedActions.announcements(sortPosts(posts), failed);
  void inbox.then(() => feedActions.done());
  const at = syncedAt.toISOString();
  const baseline = readChangeDigest().baseline;
  if (baseline && Date.parse(baseline.at) >= syncedAt.getTime()) return;
  digestActions.update(digestSnapshot({ at, assessments, files, announcements }, baseline));
}

export function ChangeDigestUpdater(): null {
  const { live, units, assessments } = useZaz();
  const working = useRef<number | null>(null);
  const done = useRef<number | null>(null);
  const latest = useRef({ units, assessments });
  latest.current = { units, assessments };
  const syncedAt = live.syncedAt?.getTime() ?? null;

  useEffect(() => {
    if (live.state !== 'live' || !live.canvasConfigured || syncedAt === null) return;
    if (working.current === syncedAt || done.current === syncedAt) return;
    const baseline = readChangeDigest().baseline;
    if (baseline && Date.parse(baseline.at) >= syncedAt) return;
    working.current = syncedAt;
    const { units: u, assessments: a } = latest.current;
    rebuildDigest(new Date(syncedAt), u, a)
      .catch(() => {})
      .finally(() => {
        done.current = syncedAt;
        if (working.current === syncedAt) working.current = null;
      });
  }, [live.state, live.canvasConfigured, syncedAt]);

  return null;
}
