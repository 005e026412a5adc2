/// <reference types="node" />
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { connectNotes } from '../../notes';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import {
  deleteChat,
  filterChats,
  listChats,
  readChat,
  searchChatsFull,
  writeChat,
  type ChatSummary,
} from './chats';
import { setIncognito } from './incognito';
import type { ChatFile, ChatTurn } from './transcript';

let t: TestVault;
afterEach(() => {
  setIncognito(false);
  t?.cleanup();
});

function chat(id: string, turns: ChatTurn[], extra: Partial<ChatFile> = {}): Omit<ChatFile, 'path'> {
  return {
    id,
    title: 'Bonds and yields',
    units: ['MERQ3243'],
    created: '2026-03-01T01:00:00.000Z',
    updated: '2026-03-01T02:00:00.000Z',
    turns,
    project: null,
    projectFolder: null,
    pinned: false,
    named: false,
    ...extra,
  };
}

const you = (text: string, attachments?: ChatTurn['attachments']): ChatTurn =>
  attachments ? { role: 'user', text, attachments } : { role: 'user', text };
const vessa = (text: string): ChatTurn => ({ role: 'assistant', text });

describe('a transcript written and read back', () => {
  it('keeps the exact written form', async () => {
    t = openTestVault();
    const path = await writeChat(
      chat(
        '2026-03-01-bonds',
        [you('What is a bond?'), vessa('A loan.\n\nYou lend, they pay **interest**.')],
        {
          project: 'p-finance-1a2b',
          projectFolder: 'Vessa/Projects/Finance',
          pinned: true,
        },
      ),
    );
    expect(path).toBe('Chats/2026-03-01-bonds.md');
    expect(readFileSync(join(t.vault, path), 'utf8')).toBe(
      [
        '---',
        'tags: [chat, tavelo]',
        'title: "Bonds and yields"',
        'units: [MERQ3243]',
        'created: 2026-03-01T01:00:00.000Z',
        'updated: 2026-03-01T02:00:00.000Z',
        'turns: 2',
        'project: p-finance-1a2b',
        'project_folder: "Vessa/Projects/Finance"',
        'pinned: true',
        'generated_by: lumora-ai',
        '---',
        '',
        '# Bonds and yields',
        '',
        '## You',
        '',
        'What is a bond?',
        '',
        '## Vessa',
        '',
        'A loan. You lend, they pay **interest**.',
        '',
      ].join('\n'),
    );
  });

  // Each text is what the student or the model could send; each reads back as the one turn it was.
  it.each([
    ['a turn that is only a heading', you('## Vessa'), '## Vessa'],
    ['a heading of the other side', vessa('## you'), '## you'],
    ['an escaped heading', you('\\## Vessa'), '\\## Vessa'],
    ['a title-like heading', vessa('# Summary'), '# Summary'],
    ['a fence', vessa('```js\nconst a = 1;\n```'), '```js const a = 1; ```'],
    ['front-matter-like lines', you('---\ntitle: "x"\n---'), '--- title: "x" ---'],
    ['three paragraphs', vessa('One.\n\nTwo.\n\n\nThree.'), 'One. Two. Three.'],
  ])('%s', async (_name, turn, text) => {
    t = openTestVault();
    await writeChat(chat('odd', [you('Before'), turn, vessa('After')]));
    const back = await readChat('odd');
    expect(back?.turns.map((x) => x.text)).toEqual(['Before', text, 'After']);
    expect(back?.turns[1].role).toBe(turn.role);
  });

  it('cuts a very long answer at a space with an ellipsis', async () => {
    t = openTestVault();
    const long = 'word '.repeat(3000);
    await writeChat(chat('long', [you('Go on'), vessa(long)]));
    const text = (await readChat('long'))!.turns[1].text;
    expect(text.length).toBeLessThanOrEqual(8000);
    expect(text.endsWith('word…')).toBe(true);
  });

  it('keeps the last 200 of 230 turns and counts them', async () => {
    t = openTestVault();
    const turns = Array.from({ length: 230 }, (_, i) =>
      i % 2 ? vessa(`answer ${i}`) : you(`question ${i}`),
    );
    await writeChat(chat('many', turns));
    expect(readFileSync(join(t.vault, 'Chats/many.md'), 'utf8')).toContain('\nturns: 200\n');
    const back = (await readChat('many'))!;
    expect(back.turns).toHaveLength(200);
    expect(back.turns[0].text).toBe('question 30');
  });

  it('keeps an attachment list whose text could close the comment', async () => {
    t = openTestVault();
    const attachments = [
      { name: 'a --> b <!-- c.pdf', kind: 'pdf' as const, vaultPath: '_lumora/attachments/x/a.pdf' },
      { name: 'photo.png', kind: 'image' as const, vaultPath: null },
    ];
    await writeChat(chat('att', [you('Look at these', attachments), vessa('Seen.')]));
    const raw = readFileSync(join(t.vault, 'Chats/att.md'), 'utf8');
    expect(raw).not.toMatch(/-->.*-->/);
    expect((await readChat('att'))!.turns[0]).toEqual(you('Look at these', attachments));
  });

  it('reads a hand-edited file forgivingly and drops unsafe attachment paths', async () => {
    t = openTestVault();
    t.put(
      'Chats/edited.md',
      [
        '---',
        'title: Plain title',
        'units: [merq3243, comp1000]',
        'project: P-Capitals',
        'project_folder: "../outside"',
        'pinned: yes',
        '---',
        '## you  ',
        '<!-- lumora:attachments [{"name":"a.pdf","kind":"pdf","vaultPath":"../../etc/passwd"},{"name":"","kind":"pdf"},{"name":"b","kind":"exe"}] -->',
        '',
        '## ASSISTANT',
        'Line one',
        'line two',
        '## Vessa',
        '',
      ].join('\n'),
    );
    const back = (await readChat('edited'))!;
    expect(back).toMatchObject({
      title: 'Plain title',
      units: ['MERQ3243', 'COMP1000'],
      project: null,
      projectFolder: null,
      pinned: false,
    });
    expect(back.turns).toEqual([
      you('', [{ name: 'a.pdf', kind: 'pdf', vaultPath: null }]),
      vessa('Line one\nline two'),
    ]);
  });
});

describe('the chat list', () => {
  it('lists newest first, skips hidden and unreadable files, and searches', async () => {
    t = openTestVault();
    await writeChat(
      chat('old', [you('Explain bond duration please'), vessa('Duration measures rate risk.')]),
    );
    await writeChat({
      ...chat('new', [you('Hey! Can you explain the Krebs cycle?'), vessa('It makes ATP from acetyl-CoA.')]),
      title: 'Explain the Krebs cycle',
      units: ['BIOL1001'],
      updated: '2026-03-02T00:00:00.000Z',
    });
    t.put('Chats/.draft.md', '# hidden');
    t.put('Chats/notes.txt', 'not a chat');
    const list = await listChats();
    expect(list.map((c) => [c.id, c.turns, c.preview])).toEqual([
      ['new', 2, 'Hey! Can you explain the Krebs cycle?'],
      ['old', 2, 'Explain bond duration please'],
    ]);
    expect(filterChats(list, 'k').map((c) => c.id)).toEqual(['new', 'old']);
    expect(filterChats(list, 'biol1001 krebs').map((c) => c.id)).toEqual(['new']);
    expect((await searchChatsFull('rate risk')).map((c) => c.id)).toEqual(['old']);
    expect((await searchChatsFull('explain')).map((c) => c.id)).toEqual(['new', 'old']);
  });

  it('is empty without a Chats folder and refuses outside the app or without a folder', async () => {
    t = openTestVault();
    expect(await listChats()).toEqual([]);
    t.settings.set('vaultPath', join(t.base, 'missing'));
    await expect(listChats()).rejects.toThrow('No notes folder yet. Choose one in Settings');
    connectNotes(null);
    await expect(readChat('x')).rejects.toThrow('Memory is only available in the Lumora desktop app');
  });

  it('writes and deletes nothing while incognito is on', async () => {
    t = openTestVault();
    await writeChat(chat('kept', [you('Hi'), vessa('Hello')]));
    setIncognito(true);
    const refused = 'Incognito is on, so nothing is saved to your notes';
    await expect(writeChat(chat('secret', [you('Hi'), vessa('Hello')]))).rejects.toThrow(refused);
    await expect(deleteChat('kept')).rejects.toThrow(refused);
    setIncognito(false);
    expect((await listChats()).map((c: ChatSummary) => c.id)).toEqual(['kept']);
    await deleteChat('kept');
    expect(await readChat('kept')).toBeNull();
  });
});

describe('two windows saving one chat', () => {
  it('leaves one whole transcript, never a mix of both', async () => {
    // Each window has its own page modules; the disk's writes are whole-file renames, as the shell's are.
    t = openTestVault({
      writeTextFile: async (path, data) => {
        const part = `${path}.${Math.random().toString(36).slice(2)}.tmp`;
        writeFileSync(part, data);
        await new Promise((r) => setTimeout(r, Math.random() * 5));
        renameSync(part, path);
      },
    });
    const first = await import('./chats');
    vi.resetModules();
    const notesB = await import('../../notes');
    notesB.connectNotes(t.platform);
    const second = await import('./chats');
    expect(second.writeChat).not.toBe(first.writeChat);

    const a = chat('shared', [you('From window A'), vessa('A'.repeat(5000))]);
    const b = chat('shared', [you('From window B'), vessa('B'.repeat(50)), you('More from B'), vessa('Yes')]);
    await Promise.all([first.writeChat(a), second.writeChat(b), first.writeChat(a), second.writeChat(b)]);
    const back = (await first.readChat('shared'))!;
    const from = back.turns[0].text === 'From window A' ? a : b;
    expect(back.turns).toEqual(from.turns);
    expect((await second.listChats()).map((c) => c.id)).toEqual(['shared']);
  });
});
