// The learning platform's own calendar feed: its link checked, its deadlines kept.

import { createStore, followStorageKey, useStore } from '../lib/store';
import { calendarLinkFix, FeedError, recopyText, type Advice } from './canvasAdvice';
import { parseIcs, type TimetableEvent } from '../study/timetable/ics';
import { readJson, writeJson } from '../study/data/studyStorage';
import { fetchIcs } from '../study/timetable/timetable';

export const canvasFeedKey = 'lumora-canvas-feed';

export interface FeedDeadline {
  id: string;
  title: string;
  unit?: string;
  due: string;
}

export interface CanvasFeed {
  url: string;
  deadlines: FeedDeadline[];
  fetchedAt: string;
  error: Advice | null;
}

const feedFix = (title: string): Advice => ({ title, body: recopyText('feed') });

export function checkFeedLink(link: string, canvasAddress: string): { url: string } | { fix: Advice } {
  const trimmed = link.trim();
  if (!trimmed) return { fix: feedFix('Paste the feed link first.') };
  const normalised = trimmed.replace(/^webcal:\/\//i, 'https://');
  let url: URL;
  let site: URL | null = null;
  try {
    url = new URL(normalised);
  } catch {
    return { fix: feedFix("That isn't a link.") };
  }
  try {
    site = new URL(canvasAddress.trim());
  } catch {
    site = null;
  }
  if (url.protocol !== 'https:' || !site || url.hostname !== site.hostname)
    return { fix: feedFix("That link isn't from your Canvas.") };
  if (!/^\/feeds\/calendars\/[^/]*\.ics$/i.test(url.pathname))
    return { fix: feedFix("That's a Canvas link, but not the calendar feed.") };
  return { url: normalised };
}

export function feedDeadlines(events: readonly TimetableEvent[]): FeedDeadline[] {
  const seen = new Set<string>();
  const out: FeedDeadline[] = [];
  for (const event of events) {
    const uid = event.uid.replace(/#r?\d+$/, '');
    if (!/assignment/i.test(uid) || seen.has(uid)) continue;
    seen.add(uid);
    const deadline: FeedDeadline = {
      id: `feed:${uid}`,
      title: event.title.replace(/\s*\[[^\]]*\]\s*$/, ''),
      due: event.start,
    };
    if (event.unit) deadline.unit = event.unit;
    out.push(deadline);
  }
  return out.sort((a, b) => (a.due < b.due ? -1 : a.due > b.due ? 1 : 0));
}

function readFeed(): CanvasFeed | null {
  const raw = readJson(canvasFeedKey) as Partial<CanvasFeed> | undefined;
  if (
    !raw ||
    typeof raw !== 'object' ||
    typeof raw.url !== 'string' ||
    !Array.isArray(raw.deadlines) ||
    typeof raw.fetchedAt !== 'string'
  )
    return null;
  return { url: raw.url, deadlines: raw.deadlines, fetchedAt: raw.fetchedAt, error: raw.error ?? null };
}

// Another window writing the key tells this one too.
const feedStore = createStore(readFeed, {
  follow: () => followStorageKey(canvasFeedKey, () => feedStore.set(readFeed())),
});

const current = feedStore.get;

function store(next: CanvasFeed | null): CanvasFeed | null {
  writeJson(canvasFeedKey, next);
  feedStore.set(next);
  return next;
}

export function useCanvasFeed(): CanvasFeed | null {
  return useStore(feedStore);
}

async function fetchDeadlines(url: string): Promise<FeedDeadline[]> {
  try {
    const { ics } = await fetchIcs(url);
    return feedDeadlines(parseIcs(ics));
  } catch (error) {
    throw new FeedError(calendarLinkFix(error, 'feed'));
  }
}

export async function subscribeCanvasFeed(link: string, canvasAddress: string): Promise<CanvasFeed> {
  const checked = checkFeedLink(link, canvasAddress);
  if ('fix' in checked) throw new FeedError(checked.fix);
  const deadlines = await fetchDeadlines(checked.url);
  return store({ url: checked.url, deadlines, fetchedAt: new Date().toISOString(), error: null })!;
}

/** Fetches the stored feed again; a failure keeps the old deadlines and records the advice. */
export async function refreshCanvasFeed(): Promise<CanvasFeed | null> {
  const feed = current();
  if (!feed) return null;
  try {
    const deadlines = await fetchDeadlines(feed.url);
    return store({ url: feed.url, deadlines, fetchedAt: new Date().toISOString(), error: null });
  } catch (error) {
    const fix = error instanceof FeedError ? error.fix : calendarLinkFix(error, 'feed');
    return store({ ...feed, error: fix });
  }
}

export function clearCanvasFeed(): void {
  store(null);
}

export function resetCanvasFeedForTests(): void {
  feedStore.reset();
}
