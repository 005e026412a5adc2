// The chat list's grouping, search and relative times, as the Chats tab and Vessa's page show them.
import type { ChatSummary } from './chats';
import type { Project, ProjectSource } from './projects';

export interface ChatGroup {
  key: string;
  label: string;
  chats: ChatSummary[];
}

const newestFirst = (a: string, b: string) => (a < b ? 1 : a > b ? -1 : 0);
const newestOf = (chats: readonly ChatSummary[]) =>
  chats.reduce((max, c) => (c.updated > max ? c.updated : max), '');

/** Pinned chats first, then the rest by project, the groups newest first. */
export function chatGroups(chats: readonly ChatSummary[], projects: readonly Project[]): ChatGroup[] {
  const known = new Map(projects.map((p) => [p.id, p]));
  const pinned = chats.filter((c) => c.pinned);
  const byProject = new Map<string, ChatSummary[]>();
  for (const c of chats) {
    if (c.pinned) continue;
    const key = c.project && known.has(c.project) ? c.project : 'loose';
    const list = byProject.get(key);
    if (list) list.push(c);
    else byProject.set(key, [c]);
  }
  const groups: ChatGroup[] = [...byProject].map(([key, list]) => ({
    key,
    label: key === 'loose' ? 'Not in a project' : known.get(key)!.name || 'Project',
    chats: list,
  }));
  groups.sort((a, b) => newestFirst(newestOf(a.chats), newestOf(b.chats)));
  return pinned.length ? [{ key: 'pinned', label: 'Pinned', chats: pinned }, ...groups] : groups;
}

export function projectFolderText(project: { source: ProjectSource }): string {
  return project.source === 'assessment'
    ? "An assessment's folder"
    : project.source === 'unit'
      ? "The unit's folder"
      : 'A folder of its own';
}

const dayMs = 86_400_000;
const startOfDay = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
const dayMonth = (d: Date, now: Date) =>
  d.toLocaleDateString('en-AU', {
    day: 'numeric',
    month: 'short',
    ...(d.getFullYear() === now.getFullYear() ? {} : { year: 'numeric' }),
  });

/** "Today", "Yesterday", a weekday within the week, else the date; empty for an invalid time. */
export function relativeDay(iso: string, now: Date = new Date()): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const days = Math.round((startOfDay(now) - startOfDay(d)) / dayMs);
  if (days <= 0) return 'Today';
  if (days === 1) return 'Yesterday';
  if (days < 7) return d.toLocaleDateString('en-AU', { weekday: 'short' });
  return dayMonth(d, now);
}

/** "just now", minutes, hours or days ago within the week, else the date. */
export function relativeTime(iso: string, now: Date = new Date()): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  const s = Math.max(0, (now.getTime() - d.getTime()) / 1000);
  if (s < 60) return 'just now';
  if (s < 3600) return `${Math.floor(s / 60)} min ago`;
  if (s < 86_400) return `${Math.floor(s / 3600)} h ago`;
  if (s < 7 * 86_400) return `${Math.floor(s / 86_400)} d ago`;
  return dayMonth(d, now);
}

export type ChatSearchResult =
  | { kind: 'chat'; id: string; chat: ChatSummary; project: string | null; when: string }
  | { kind: 'project'; id: string; project: Project; when: string };

export function searchWords(query: string): string[] {
  const q = query.replace(/\s+/g, ' ').trim().toLowerCase();
  return q.length < 2 ? [] : q.split(' ');
}

const holdsAll = (words: readonly string[], parts: readonly (string | null | undefined)[]) => {
  const hay = parts.filter(Boolean).join(' ').toLowerCase();
  return words.every((w) => hay.includes(w));
};

/** Up to 8 chats and 3 projects holding every word of the query. */
export function searchChats(
  chats: readonly ChatSummary[],
  projects: readonly Project[],
  query: string,
  now: Date = new Date(),
): ChatSearchResult[] {
  const words = searchWords(query);
  if (words.length === 0) return [];
  const names = new Map(projects.map((p) => [p.id, p.name]));
  const found: ChatSearchResult[] = chats
    .filter((c) => holdsAll(words, [c.title, c.units.join(' '), c.preview]))
    .slice(0, 8)
    .map((chat) => ({
      kind: 'chat',
      id: `chat:${chat.id}`,
      chat,
      project: (chat.project && names.get(chat.project)) || null,
      when: relativeDay(chat.updated, now),
    }));
  for (const project of projects.filter((p) => holdsAll(words, [p.name, p.description, p.unit])).slice(0, 3))
    found.push({
      kind: 'project',
      id: `project:${project.id}`,
      project,
      when: relativeDay(project.updated, now),
    });
  return found;
}
