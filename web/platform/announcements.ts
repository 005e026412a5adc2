// Unit announcements for the notifications and the unit pages, read from the platform directly:
// they are the student's own reading, so the assistant's AI-use rules do not hold them back.

import { useCallback, useEffect, useRef, useState } from 'react';
import { canvasAnnouncements } from './canvasReads';
import type { Post } from '../notifications/notices';
import { messageOf } from '../lib/errorText';

export const announcementsPerUnit = 20;

function toPost(
  unit: string,
  index: number,
  entry: { title: string; posted_at: string | null; message: string },
): Post {
  const posted = entry.posted_at ? new Date(entry.posted_at) : null;
  return {
    id: `${unit}-${index}`,
    unit,
    title: entry.title.trim() || 'Untitled announcement',
    posted: posted && !Number.isNaN(posted.getTime()) ? posted : null,
    body: entry.message
      .split(/\r?\n/)
      .map((l) => l.trim())
      .filter((l) => l !== ''),
  };
}

/** Newest first, undated last. */
export function sortPosts(posts: Post[]): Post[] {
  const t = (p: Post) => (p.posted ? p.posted.getTime() : -Infinity);
  return posts.sort((a, b) => t(b) - t(a));
}

/** Every unit's recent announcements; throws only when every unit failed. */
export async function loadAnnouncements(
  units: readonly string[],
  limit = announcementsPerUnit,
): Promise<{ posts: Post[]; failed: string[] }> {
  const results = await Promise.allSettled(units.map((unit) => canvasAnnouncements(unit, limit)));
  const posts: Post[] = [];
  const failed: string[] = [];
  let firstError: unknown = null;
  results.forEach((result, i) => {
    if (result.status === 'fulfilled')
      result.value.forEach((entry, n) => posts.push(toPost(units[i], n, entry)));
    else {
      failed.push(units[i]);
      firstError ??= result.reason;
    }
  });
  if (units.length > 0 && failed.length === units.length)
    throw new Error(messageOf(firstError, () => '') || 'Canvas request failed');
  return { posts: sortPosts(posts), failed };
}

function httpsOrigin(base: string): string | null {
  try {
    const url = new URL(base.trim());
    if (url.protocol !== 'https:' || url.username || url.password) return null;
    return url.origin;
  } catch {
    return null;
  }
}

export function announcementsUrl(base: string, courseId: string | null | undefined): string | null {
  const origin = httpsOrigin(base);
  return origin && courseId && /^\d+$/.test(courseId) ? `${origin}/courses/${courseId}/announcements` : null;
}

export function conversationUrl(base: string, id: string | number | null | undefined): string | null {
  const origin = httpsOrigin(base);
  const text = id === null || id === undefined ? '' : String(id);
  return origin && /^\d+$/.test(text) ? `${origin}/conversations/${text}` : null;
}

export type AnnouncementsLoad =
  | { phase: 'loading' }
  | { phase: 'ready'; posts: Post[]; failed: string[] }
  | { phase: 'error'; message: string };

export const announcementsCacheMs = 60_000;
const cache = new Map<string, { at: number; posts: Post[] }>();

export function clearAnnouncementsCache(): void {
  cache.clear();
}

/** The recent announcements of the given units; a complete result is reused for a minute. */
export function useAnnouncements(
  enabled: boolean,
  units: readonly string[],
): { load: AnnouncementsLoad; retry: () => void } {
  const key = units.join(',');
  const [load, setLoad] = useState<AnnouncementsLoad>({ phase: 'loading' });
  const [attempt, setAttempt] = useState(0);
  const unitsRef = useRef(units);
  unitsRef.current = units;

  useEffect(() => {
    if (!enabled) return;
    let gone = false;
    const held = cache.get(key);
    if (attempt === 0 && held && Date.now() - held.at < announcementsCacheMs) {
      setLoad({ phase: 'ready', posts: held.posts, failed: [] });
      return;
    }
    setLoad({ phase: 'loading' });
    loadAnnouncements(unitsRef.current).then(
      ({ posts, failed }) => {
        if (failed.length === 0) cache.set(key, { at: Date.now(), posts });
        if (!gone) setLoad({ phase: 'ready', posts, failed });
      },
      (error) => {
        if (!gone)
          setLoad({ phase: 'error', message: messageOf(error, () => '') || 'Canvas did not answer' });
      },
    );
    return () => {
      gone = true;
    };
  }, [enabled, key, attempt]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { load, retry };
}
