// The chat transcript file: what is written for a conversation and how a file is read back. Other
// tools read these files, so the written form is kept exactly, even where it flattens an answer.
import { readFrontmatter, firstHeading, plainValue, stringValue, unitsValue } from '../memory/frontmatter';
import { collapse, cutAtPoint } from './text';

export const attachmentKinds = ['pdf', 'docx', 'pptx', 'xlsx', 'csv', 'text', 'image'] as const;
export type AttachmentKind = (typeof attachmentKinds)[number];

/** What a transcript keeps of an attachment. */
export interface TurnAttachment {
  name: string;
  kind: AttachmentKind;
  vaultPath: string | null;
}

export interface ChatTurn {
  role: 'user' | 'assistant';
  text: string;
  attachments?: TurnAttachment[];
}

export interface ChatFile {
  id: string;
  path: string;
  title: string;
  units: string[];
  created: string;
  updated: string;
  turns: ChatTurn[];
  project: string | null;
  projectFolder: string | null;
  pinned: boolean;
  named: boolean;
}

export const maxSavedTurns = 200;
const maxTurnChars = 8000;
const maxAttachments = 20;
export const projectIdPattern = /^p-[a-z0-9-]{1,80}$/;

/** A folder relative to the notes folder in its cleaned form, or null when it is not one. */
export function validFolder(folder: unknown): string | null {
  if (typeof folder !== 'string') return null;
  const f = folder.trim().replace(/\/+$/, '');
  if (f === '' || f.length > 600 || f.startsWith('/') || f.startsWith('~')) return null;
  if (/[\\\u0000-\u001f\u007f]/.test(f)) return null;
  if (f.split('/').some((s) => s === '' || s.startsWith('.'))) return null;
  return f;
}

export function chatPath(slug: string): string {
  return `Chats/${slug}.md`;
}

// A turn's text that begins with "#" could read back as a turn's heading (a question that is only
// "## Vessa"), so a leading run of backslashes before "#" gets one more, and reading takes it off.
function escapeTurnText(text: string): string {
  return /^\\*#/.test(text) ? '\\' + text : text;
}

function unescapeTurnText(text: string): string {
  return /^\\+#/.test(text) ? text.slice(1) : text;
}

function attachmentComment(list: readonly TurnAttachment[]): string {
  const json = JSON.stringify(list.map((a) => ({ name: a.name, kind: a.kind, vaultPath: a.vaultPath })))
    .replace(/--/g, '\\u002d\\u002d')
    .replace(/>/g, '\\u003e');
  return `<!-- lumora:attachments ${json} -->`;
}

function flatTurnText(text: string): string {
  return cutAtPoint(collapse(text), maxTurnChars);
}

/** The transcript's text for a conversation; only its last 200 turns are kept. */
export function transcriptText(chat: Omit<ChatFile, 'path'>): string {
  const turns = chat.turns.slice(-maxSavedTurns);
  const title = collapse(chat.title);
  const lines = [
    '---',
    'tags: [chat, tavelo]',
    'title: ' + JSON.stringify(title),
    'units: [' + chat.units.join(', ') + ']',
    'created: ' + chat.created,
    'updated: ' + chat.updated,
    'turns: ' + turns.length,
  ];
  if (chat.project && projectIdPattern.test(chat.project)) lines.push('project: ' + chat.project);
  const folder = validFolder(chat.projectFolder);
  if (folder) lines.push('project_folder: ' + JSON.stringify(folder));
  if (chat.pinned) lines.push('pinned: true');
  if (chat.named) lines.push('named: true');
  lines.push('generated_by: lumora-ai', '---', '', '# ' + title, '');
  for (const turn of turns) {
    lines.push(turn.role === 'user' ? '## You' : '## Vessa', '');
    if (turn.role === 'user' && turn.attachments?.length) {
      lines.push(attachmentComment(turn.attachments.slice(0, maxAttachments)), '');
    }
    lines.push(escapeTurnText(flatTurnText(turn.text)), '');
  }
  return lines.join('\n');
}

const turnHeading = /^ *## +(you|vessa|assistant) *$/i;
const commentPattern = /^<!-- lumora:attachments (.*?) -->\s*/s;

function safeAttachmentPath(value: unknown): string | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const p = value.trim();
  if (p.startsWith('/') || p.split(/[/\\]/).includes('..')) return null;
  return p;
}

function readAttachments(json: string): TurnAttachment[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(json);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const out: TurnAttachment[] = [];
  for (const item of parsed) {
    if (out.length >= maxAttachments) break;
    if (!item || typeof item !== 'object') continue;
    const { name, kind, vaultPath } = item as Record<string, unknown>;
    if (typeof name !== 'string' || name.trim() === '') continue;
    if (!attachmentKinds.includes(kind as AttachmentKind)) continue;
    out.push({
      name: name.slice(0, 200),
      kind: kind as AttachmentKind,
      vaultPath: safeAttachmentPath(vaultPath),
    });
  }
  return out;
}

function readTurns(body: string): ChatTurn[] {
  const turns: ChatTurn[] = [];
  let role: ChatTurn['role'] | null = null;
  let lines: string[] = [];
  const close = () => {
    if (role === null) return;
    let text = lines.join('\n').trim();
    let attachments: TurnAttachment[] = [];
    if (role === 'user') {
      const m = commentPattern.exec(text);
      if (m) {
        attachments = readAttachments(m[1]);
        text = text.slice(m[0].length).trim();
      }
    }
    text = unescapeTurnText(text);
    if (role === 'user' && (text || attachments.length)) {
      turns.push(attachments.length ? { role, text, attachments } : { role, text });
    } else if (role === 'assistant' && text) turns.push({ role, text });
  };
  for (const line of body.split(/\r?\n/)) {
    const m = turnHeading.exec(line);
    if (m) {
      close();
      role = m[1].toLowerCase() === 'you' ? 'user' : 'assistant';
      lines = [];
    } else if (role !== null) lines.push(line);
  }
  close();
  return turns.slice(0, maxSavedTurns);
}

/** A transcript file read back; forgiving of a hand-edited file. */
export function parseTranscript(text: string, id: string, path: string): ChatFile {
  const { raw, body } = readFrontmatter(text);
  const project = plainValue(raw.get('project'));
  return {
    id,
    path,
    title: (raw.has('title') ? stringValue(raw.get('title')) : '') || firstHeading(body) || id,
    units: unitsValue(raw.get('units')),
    created: plainValue(raw.get('created')),
    updated: plainValue(raw.get('updated')),
    turns: readTurns(body),
    project: projectIdPattern.test(project) ? project : null,
    projectFolder: raw.has('project_folder') ? validFolder(stringValue(raw.get('project_folder'))) : null,
    pinned: plainValue(raw.get('pinned')) === 'true',
    named: plainValue(raw.get('named')) === 'true',
  };
}
