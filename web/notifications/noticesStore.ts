// The notices' shared state: the announcements and inbox read this page load, and the seen map.

import { useSyncExternalStore } from 'react';
import type { InboxConversation } from '../platform/canvasReads';
import type { DigestItem } from './changeDigest';
import {
  buildNotices,
  cleanSeen,
  noticeSpendKey,
  seeAllMessagesIn,
  seeConversationIn,
  spendToday,
  type Notice,
  type Post,
  type SeenMessages,
} from './notices';
import type { Unit } from '../study/data/studyMerge';
import { readJson, writeJson } from '../study/data/studyStorage';

export const noticesKey = 'lumora-notices';

export interface FeedState {
  state: 'idle' | 'loading' | 'ready';
  posts: Post[];
  postsFailed: string[];
  conversations: InboxConversation[];
  inboxFailed: boolean;
}

const idle = (): FeedState => ({
  state: 'idle',
  posts: [],
  postsFailed: [],
  conversations: [],
  inboxFailed: false,
});

let feed: FeedState = idle();
let seen: SeenMessages | null = null;
const listeners = new Set<() => void>();

function tell(): void {
  for (const listener of [...listeners]) listener();
}

function setFeed(patch: Partial<FeedState>): void {
  feed = { ...feed, ...patch };
  tell();
}

export function readSeen(): SeenMessages {
  if (!seen) {
    const raw = readJson(noticesKey) as { v?: unknown; messages?: unknown } | undefined;
    seen = raw && raw.v === 1 ? cleanSeen(raw.messages) : {};
  }
  return seen;
}

function storeSeen(next: SeenMessages): void {
  seen = next;
  writeJson(noticesKey, { v: 1, messages: next });
  tell();
}

export const feedActions = {
  begin: () => setFeed({ state: 'loading' }),
  announcements: (posts: Post[], failed: string[]) => setFeed({ posts, postsFailed: failed }),
  inbox: (conversations: InboxConversation[]) => setFeed({ conversations, inboxFailed: false }),
  inboxFailed: () => setFeed({ inboxFailed: true }),
  done: () => setFeed({ state: 'ready' }),
  seeConversation(id: string, at: string) {
    const c = feed.conversations.find((x) => String(x.id) === id) ?? { id: Number(id), lastAt: null };
    storeSeen(seeConversationIn(readSeen(), c, at));
  },
  seeAllMessages: () => storeSeen(seeAllMessagesIn(readSeen(), feed.conversations)),
};

export function readFeed(): FeedState {
  return feed;
}

export function subscribeNotices(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function noticesNow(
  items: readonly DigestItem[],
  units: readonly Unit[],
  now: Date = new Date(),
): Notice[] {
  return buildNotices({
    items,
    units,
    now,
    posts: feed.posts,
    conversations: feed.conversations,
    seen: readSeen(),
  });
}

let version = 0;
subscribeNotices(() => {
  version += 1;
});

/** Re-renders on every feed or seen change. */
export function useNoticesFeed(): FeedState {
  useSyncExternalStore(
    subscribeNotices,
    () => version,
    () => version,
  );
  return feed;
}

export function noticeSpendToday(day: string): number {
  return spendToday(readJson(noticeSpendKey), day);
}

export function countNoticeSent(day: string): void {
  writeJson(noticeSpendKey, { day, count: noticeSpendToday(day) + 1 });
}

export function resetNoticesForTests(): void {
  feed = idle();
  seen = null;
  version += 1;
}
