// The list behind the notifications bell: recent announcements, held marks and inbox
// conversations, with what the student has already seen.

import type { InboxConversation } from '../platform/canvasReads';
import type { DigestItem } from './changeDigest';
import type { Unit } from '../study/data/studyMerge';
import { findUnitCode } from '../study/data/unitCode';

export interface Post {
  id: string;
  unit: string;
  title: string;
  posted: Date | null;
  body: string[];
}

export interface Notice {
  id: string;
  kind: 'announcement' | 'mark' | 'message';
  unit: string | null;
  title: string;
  preview: string;
  from: string | null;
  at: string;
  unread: boolean;
  ref: string;
  lastAt?: string | null;
}

/** Conversation id to the last message time the student has seen. */
export type SeenMessages = Record<string, string>;

export const noticesMax = 60;
export const noticesHorizonDays = 30;
export const previewMax = 200;
export const seenMax = 200;

export function announcementKey(post: Pick<Post, 'unit' | 'title' | 'posted'>): string {
  return `${post.unit}:${post.posted ? post.posted.toISOString() : ''}|${post.title}`;
}

function cutPreview(text: string): string {
  if (text.length <= previewMax) return text;
  return `${text.slice(0, previewMax).trimEnd()}…`;
}

export function peopleText(people: readonly string[]): string | null {
  if (people.length === 0) return null;
  if (people.length === 1) return people[0];
  if (people.length === 2) return `${people[0]} and ${people[1]}`;
  return `${people[0]} and ${people.length - 1} others`;
}

const time = (iso: string | null | undefined) => (iso ? Date.parse(iso) : NaN);

function conversationUnit(c: InboxConversation, units: readonly Unit[]): string | null {
  if (c.courseId) {
    const unit = units.find((u) => u.courseId === c.courseId);
    if (unit) return unit.code;
  }
  const code = c.contextName ? findUnitCode(c.contextName) : null;
  return code && units.some((u) => u.code === code) ? code : null;
}

export function isConversationUnread(c: InboxConversation, seen: SeenMessages): boolean {
  if (!c.unread) return false;
  const seenAt = time(seen[String(c.id)]);
  return !(seenAt >= time(c.lastAt));
}

export interface NoticeSources {
  items: readonly DigestItem[];
  units: readonly Unit[];
  now: Date;
  posts: readonly Post[];
  conversations: readonly InboxConversation[];
  seen: SeenMessages;
}

export function buildNotices({ items, units, now, posts, conversations, seen }: NoticeSources): Notice[] {
  const horizon = now.getTime() - noticesHorizonDays * 86_400_000;
  const digestIds = new Set(items.filter((i) => i.kind === 'announcement').map((i) => i.id));
  const notices: Notice[] = [];
  const listed = new Set<string>();
  for (const post of posts) {
    const id = `ann:${announcementKey(post)}`;
    if (listed.has(id)) continue;
    listed.add(id);
    const unread = digestIds.has(id);
    if (!unread && !(post.posted && post.posted.getTime() >= horizon)) continue;
    notices.push({
      id,
      kind: 'announcement',
      unit: post.unit,
      title: post.title,
      preview: cutPreview(post.body[0] ?? ''),
      from: null,
      at: post.posted ? post.posted.toISOString() : '',
      unread,
      ref: id.slice(4),
    });
  }
  for (const item of items) {
    if (item.kind === 'announcement' && !listed.has(item.id)) {
      listed.add(item.id);
      notices.push({
        id: item.id,
        kind: 'announcement',
        unit: item.unit,
        title: item.title,
        preview: '',
        from: null,
        at: item.at,
        unread: true,
        ref: item.id.slice(4),
      });
    } else if (item.kind === 'mark')
      notices.push({
        id: item.id,
        kind: 'mark',
        unit: item.unit,
        title: item.title,
        preview: '',
        from: null,
        at: item.at,
        unread: true,
        ref: item.assessmentId,
      });
  }
  for (const c of conversations) {
    const unread = isConversationUnread(c, seen);
    if (!unread && !(time(c.lastAt) >= horizon)) continue;
    notices.push({
      id: `msg:${c.id}`,
      kind: 'message',
      unit: conversationUnit(c, units),
      title: c.subject || 'No subject',
      preview: c.preview,
      from: peopleText(c.people),
      at: c.lastAt ?? '',
      unread,
      ref: String(c.id),
      lastAt: c.lastAt,
    });
  }
  const at = (n: Notice) => (n.at ? time(n.at) : -Infinity);
  return notices
    .sort(
      (a, b) =>
        Number(b.unread) - Number(a.unread) || at(b) - at(a) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
    )
    .slice(0, noticesMax);
}

export const unreadCount = (notices: readonly Notice[]) => notices.filter((n) => n.unread).length;

/** Digit ids with text times; above the limit the most recent stay. */
export function cleanSeen(raw: unknown): SeenMessages {
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return {};
  const entries = Object.entries(raw as Record<string, unknown>).filter(
    (e): e is [string, string] => /^\d+$/.test(e[0]) && typeof e[1] === 'string',
  );
  if (entries.length <= seenMax) return Object.fromEntries(entries);
  const value = (t: string) => (Number.isNaN(Date.parse(t)) ? -Infinity : Date.parse(t));
  return Object.fromEntries(entries.sort((a, b) => value(b[1]) - value(a[1])).slice(0, seenMax));
}

/** The later of the conversation's last message and the given time. */
export function seeConversationIn(
  seen: SeenMessages,
  c: Pick<InboxConversation, 'id' | 'lastAt'>,
  at: string,
): SeenMessages {
  const later = c.lastAt && !(time(c.lastAt) < time(at)) ? c.lastAt : at;
  return cleanSeen({ ...seen, [String(c.id)]: later });
}

export function seeAllMessagesIn(
  seen: SeenMessages,
  conversations: readonly InboxConversation[],
): SeenMessages {
  const next = { ...seen };
  for (const c of conversations) if (isConversationUnread(c, seen) && c.lastAt) next[String(c.id)] = c.lastAt;
  return cleanSeen(next);
}

// The day's count of system notifications sent.

export const noticeSpendKey = 'lumora-notice-spend';

export function spendToday(raw: unknown, day: string): number {
  if (!raw || typeof raw !== 'object') return 0;
  const { day: stored, count } = raw as { day?: unknown; count?: unknown };
  if (stored !== day || typeof count !== 'number' || !(count > 0)) return 0;
  return Math.floor(count);
}
