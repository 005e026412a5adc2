// The notices' shared state: the announcements and inbox read this page load, and the seen map.

import { createStore, useStore } from '../lib/store';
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

const feedStore = createStore<FeedState>(idle);
const seenStore = createStore((): SeenMessages => {
  const raw = readJson(noticesKey) as { v?: unknown; messages?: unknown } | undefined;
  return raw && raw.v === 1 ? cleanSeen(raw.messages) : {};
});

function setFeed(patch: Partial<FeedState>): void {
  feedStore.set((feed) => ({ ...feed, ...patch }));
}

export const readSeen = seenStore.get;

function storeSeen(next: SeenMessages): void {
  writeJson(noticesKey, { v: 1, messages: next });
  seenStore.set(next);
}

export const feedActions = {
  begin: () => setFeed({ state: 'loading' }),
  announcements: (posts: Post[], failed: string[]) => setFeed({ posts, postsFailed: failed }),
  inbox: (conversations: InboxConversation[]) => setFeed({ conversations, inboxFailed: false }),
  inboxFailed: () => setFeed({ inboxFailed: true }),
  done: () => setFeed({ state: 'ready' }),
  seeConversation(id: string, at: string) {
    const c = feedStore.get().conversations.find((x) => String(x.id) === id) ?? {
      id: Number(id),
      lastAt: null,
    };
    storeSeen(seeConversationIn(readSeen(), c, at));
  },
  seeAllMessages: () => storeSeen(seeAllMessagesIn(readSeen(), feedStore.get().conversations)),
};

export const readFeed = feedStore.get;

/** Calls back on every feed or seen change. */
export function subscribeNotices(listener: () => void): () => void {
  const stopFeed = feedStore.subscribe(listener);
  const stopSeen = seenStore.subscribe(listener);
  return () => {
    stopFeed();
    stopSeen();
  };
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
    posts: feedStore.get().posts,
    conversations: feedStore.get().conversations,
    seen: readSeen(),
  });
}

/** Re-renders on every feed or seen change. */
export function useNoticesFeed(): FeedState {
  useStore(seenStore);
  return useStore(feedStore);
}

export function noticeSpendToday(day: string): number {
  return spendToday(readJson(noticeSpendKey), day);
}

export function countNoticeSent(day: string): void {
  writeJson(noticeSpendKey, { day, count: noticeSpendToday(day) + 1 });
}

export function resetNoticesForTests(): void {
  feedStore.set(idle());
  seenStore.reset();
}
