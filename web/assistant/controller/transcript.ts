// The conversation as it is sent and as it is saved: pure functions over the messages on screen.
import type { AgentMessage, RequestAttachment } from '../agent/request';
import type { Decision } from '../agent/prompt';
import type { Artifact } from '../artifacts/model';
import { turnAttachmentOf } from '../attachments/attachments';
import { slugify } from '../chats/text';
import type { ChatTurn } from '../chats/transcript';
import { stripMemoryTags } from '../memory/tags';
import { proposalQuestion } from '../tools/proposals';
import type { ChatContext, ChatMessage, UserMessage } from './types';

const sydneyClock = new Intl.DateTimeFormat('en-CA', {
  timeZone: 'Australia/Sydney',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
});

/** The Sydney date, "chat", the Sydney time as HHMMSS and four hex digits, joined by hyphens. */
export function conversationIdAt(now: Date, bytes: Uint8Array): string {
  const part: Record<string, string> = {};
  for (const p of sydneyClock.formatToParts(now)) part[p.type] = p.value;
  let b = [...bytes.slice(0, 2)];
  if (b.every((x) => x === 0)) b = [Math.floor(Math.random() * 256), Math.floor(Math.random() * 256)];
  const hex = b.map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${part.year}-${part.month}-${part.day}-${slugify(`chat-${part.hour}${part.minute}${part.second}-${hex}`)}`;
}

export function newConversationId(now = new Date()): string {
  const bytes = new Uint8Array(2);
  globalThis.crypto?.getRandomValues?.(bytes);
  return conversationIdAt(now, bytes);
}

/** The context attachment's text: what the student was looking at. */
export function contextText(c: ChatContext): string {
  const lines: string[] = [];
  if (c.unit) lines.push(`Unit: ${c.unit}`);
  if (c.week != null) lines.push(`Week: ${c.week}`);
  if (c.file?.name) lines.push(`File: ${c.file.name}`);
  if (c.file?.page != null) lines.push(`Page or slide: ${c.file.page}`);
  const parts = [lines.join('\n')];
  if (c.file?.text) parts.push(`Text on that page:\n${c.file.text}`);
  if (c.notesExcerpt) parts.push(`The student's own notes so far:\n${c.notesExcerpt}`);
  return parts.filter(Boolean).join('\n\n');
}

export function contextAttachment(c: ChatContext): RequestAttachment {
  return {
    name: c.label || "What I'm looking at",
    kind: 'text',
    mediaType: 'text/plain',
    source: { unit: c.unit ?? null, week: c.week ?? null, page: c.file?.page ?? null },
    text: contextText(c),
  };
}

/** The history the model reads: questions and answers with text, nothing else. */
export async function historyOf(
  messages: readonly ChatMessage[],
  resolve: (m: UserMessage) => Promise<RequestAttachment[]>,
): Promise<AgentMessage[]> {
  const out: AgentMessage[] = [];
  for (const m of messages) {
    if (m.role === 'ai' && m.text.trim()) out.push({ role: 'assistant', content: m.text });
    else if (m.role === 'user' && (m.text.trim() || m.attachments?.length)) {
      const attachments = [...(m.context ? [contextAttachment(m.context)] : []), ...(await resolve(m))];
      out.push({ role: 'user', content: m.text, ...(attachments.length ? { attachments } : {}) });
    }
  }
  return out;
}

/** The student's answers to earlier offers; a visual passed over by a later message counts as no. */
export function decisionsOf(messages: readonly ChatMessage[]): Decision[] {
  const out: Decision[] = [];
  messages.forEach((m, i) => {
    if (m.role !== 'proposal') return;
    const what = proposalQuestion(m.proposal);
    if (m.state === 'done') out.push({ answer: 'accepted', what });
    else if (m.state === 'dismissed') out.push({ answer: 'declined', what });
    else if (m.proposal.kind === 'visual' && messages.slice(i + 1).some((x) => x.role === 'user'))
      out.push({ answer: 'declined', what });
  });
  return out;
}

/** The turns a transcript keeps: questions and answers, not errors, offers or marking runs. */
export function turnsForSaving(messages: readonly ChatMessage[]): ChatTurn[] {
  const turns: ChatTurn[] = [];
  for (const m of messages) {
    if (m.role === 'user') {
      const attachments = (m.attachments ?? []).map(turnAttachmentOf);
      if (!m.text.trim() && !attachments.length) continue;
      turns.push({ role: 'user', text: m.text, ...(attachments.length ? { attachments } : {}) });
    } else if (m.role === 'ai' && !m.mark) {
      const text = stripMemoryTags(m.text).text;
      if (text.trim()) turns.push({ role: 'assistant', text });
    }
  }
  return turns;
}

/** What tells one saved state of a chat from the next. */
export function saveSignature(id: string, turns: readonly ChatTurn[]): string {
  return `${id}|${turns.length}|${turns.at(-1)?.text.length ?? 0}`;
}

/** The unit codes of the student's units that the chat mentions. */
export function unitsMentioned(turns: readonly ChatTurn[], codes: readonly string[]): string[] {
  const text = turns
    .map((t) => t.text)
    .join('\n')
    .toUpperCase();
  return codes.map((c) => c.toUpperCase()).filter((c, i, all) => all.indexOf(c) === i && text.includes(c));
}

/** Each artifact version with the index of the answer that made it. */
export function artifactsWithTurns(
  messages: readonly ChatMessage[],
  artifacts: readonly Artifact[],
): Artifact[] {
  const turnOf = new Map<string, number>();
  let answer = 0;
  for (const m of messages) {
    if (m.role !== 'ai' || m.mark || !stripMemoryTags(m.text).text.trim()) continue;
    for (const a of m.artifacts ?? []) turnOf.set(`${a.id}@${a.version}`, answer);
    answer++;
  }
  return artifacts.map((a) => ({
    ...a,
    versions: a.versions.map((v) => ({ ...v, turn: turnOf.get(`${a.id}@${v.n}`) ?? v.turn })),
  }));
}
