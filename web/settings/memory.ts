// What the assistant keeps, as the Memory settings export it, and whether Lumora starts each
// launch in incognito.

import { dialog, fs, isDesktopApp } from '../bridge';
import { createStore, followStorageKey, useStore } from '../lib/store';
import { isoDate } from '../study/terms/dates';
import type { MemoryRecord, SavedChat } from '../shell/contracts/assistant';

export const incognitoDefaultKey = 'lumora-incognito-default';

export function readIncognitoDefault(): boolean {
  try {
    return localStorage.getItem(incognitoDefaultKey) === 'on';
  } catch {
    return false;
  }
}

// Read again whenever a window starts following it, so a change made while no one looked shows.
const incognitoDefault = createStore(readIncognitoDefault, {
  follow() {
    const reread = () => incognitoDefault.set(readIncognitoDefault());
    reread();
    return followStorageKey(incognitoDefaultKey, reread);
  },
});

export function setIncognitoDefault(on: boolean): void {
  try {
    if (on) localStorage.setItem(incognitoDefaultKey, 'on');
    else localStorage.removeItem(incognitoDefaultKey);
  } catch {
    // Storage refused: the default reads as off.
  }
  incognitoDefault.set(readIncognitoDefault());
}

export function useIncognitoDefault(): boolean {
  return useStore(incognitoDefault);
}

let claimed = false;

/** True the first time in a page load, false ever after. */
export function claimOncePerLoad(): boolean {
  if (claimed) return false;
  claimed = true;
  return true;
}

/** For tests: a new page load. */
export function resetLoadClaim(): void {
  claimed = false;
}

const day = (iso: string) => iso.slice(0, 10);

function metaLine(units: readonly string[], updated: string | null | undefined): string | null {
  const parts = [units.length ? units.join(', ') : null, updated ? `updated ${day(updated)}` : null].filter(
    Boolean,
  );
  return parts.length ? parts.join(' · ') : null;
}

/** The export is dated by the student's own calendar, not by universal time. */
export function exportFileName(kind: 'memories' | 'chats', now: Date): string {
  return `Lumora ${kind} ${isoDate(now)}.md`;
}

export function memoriesMarkdown(memories: readonly MemoryRecord[], now: Date): string {
  const lines = [`# Lumora memories, exported ${isoDate(now)}`, ''];
  if (memories.length === 0) lines.push('Nothing was remembered yet.', '');
  for (const m of memories) {
    lines.push(`## ${m.topic}`, '');
    const meta = metaLine(m.units, m.updated);
    if (meta) lines.push(meta, '');
    if (m.established.length) lines.push('Settled', '', ...m.established.map((p) => `- ${p}`), '');
    if (m.openThreads.length) lines.push('Still open', '', ...m.openThreads.map((p) => `- ${p}`), '');
  }
  return lines.join('\n');
}

/** The saved chats in history order; a chat that cannot be read is left out. */
export async function chatsMarkdown(
  history: readonly { id: string }[],
  now: Date,
  readChat: (id: string) => Promise<SavedChat>,
): Promise<string> {
  const lines = [`# Lumora chats, exported ${isoDate(now)}`, ''];
  if (history.length === 0) lines.push('No chats were saved yet.', '');
  for (const entry of history) {
    let chat: SavedChat;
    try {
      chat = await readChat(entry.id);
    } catch {
      continue;
    }
    lines.push(`## ${chat.title}`, '');
    const meta = metaLine(chat.units, chat.updated);
    if (meta) lines.push(meta, '');
    for (const turn of chat.turns)
      lines.push(`${turn.role === 'user' ? '**You:**' : '**Assistant:**'} ${turn.text.trim()}`, '');
  }
  return lines.join('\n');
}

export type SaveOutcome = 'saved' | 'cancelled' | 'failed';

export async function saveMarkdownFile(fileName: string, text: string): Promise<SaveOutcome> {
  try {
    if (isDesktopApp()) {
      const path = await dialog.save({
        defaultPath: fileName,
        filters: [{ name: 'Markdown', extensions: ['md'] }],
      });
      if (!path) return 'cancelled';
      await fs.writeTextFile(path, text);
      return 'saved';
    }
    const url = URL.createObjectURL(new Blob([text], { type: 'text/markdown' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.click();
    window.setTimeout(() => URL.revokeObjectURL(url), 1000);
    return 'saved';
  } catch {
    return 'failed';
  }
}
