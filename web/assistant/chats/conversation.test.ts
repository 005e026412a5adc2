/// <reference types="node" />
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import type { Artifact } from '../artifacts/model';
import { prepareAttachment } from '../attachments/attachments';
import { deleteConversation, readSavedChat, reopenConversation, saveConversation } from './conversation';
import type { ChatTurn } from './transcript';

let t: TestVault;
afterEach(() => t?.cleanup());

const base = {
  title: 'Long chat',
  units: [],
  created: '2026-03-01T00:00:00.000Z',
  updated: '2026-03-01T00:00:00.000Z',
  project: null,
  projectFolder: null,
  pinned: false,
  named: false,
};

describe('a conversation saved and reopened', () => {
  it('keeps artifact versions with their answers after the oldest turns are trimmed', async () => {
    t = openTestVault();
    // 230 turns: answer k is turn 2k + 1, so the trim of 30 turns drops answers 0 to 14.
    const turns: ChatTurn[] = Array.from({ length: 230 }, (_, i) =>
      i % 2
        ? { role: 'assistant', text: `answer ${(i - 1) / 2}` }
        : { role: 'user', text: `question ${i / 2}` },
    );
    const artifacts: Artifact[] = [
      {
        id: 'a1',
        kind: 'document',
        title: 'Notes',
        language: null,
        versions: [
          { n: 1, content: 'early', at: '', turn: 3 },
          { n: 2, content: 'later', at: '', turn: 60 },
        ],
      },
    ];
    await saveConversation({ ...base, id: 'long', turns }, artifacts);
    const back = (await reopenConversation('long'))!;
    const answers = back.chat.turns.filter((x) => x.role === 'assistant');
    const [early, later] = back.artifacts[0].versions;
    expect(answers[later.turn].text).toBe('answer 60');
    expect(early.turn).toBe(-1);
  });

  it('reopens a chat with its artifact and its attachment intact', async () => {
    t = openTestVault();
    const file = {
      name: 'reading.md',
      type: 'text/markdown',
      bytes: new TextEncoder().encode('# Reading\nBonds.'),
    };
    const att = await prepareAttachment(file, { scope: null, chatId: 'c1', incognito: false, count: 0 });
    const turns: ChatTurn[] = [
      {
        role: 'user',
        text: 'Summarise this',
        attachments: [{ name: att.name, kind: att.kind, vaultPath: att.vaultPath }],
      },
      { role: 'assistant', text: 'Done, see the document.' },
    ];
    const artifacts: Artifact[] = [
      {
        id: 'a1',
        kind: 'document',
        title: 'Summary',
        language: null,
        versions: [{ n: 1, content: 'Bonds.', at: 'x', turn: 0 }],
      },
    ];
    await saveConversation({ ...base, id: 'c1', turns }, artifacts);
    const back = (await reopenConversation('c1'))!;
    expect(back.chat.turns).toEqual(turns);
    expect(back.artifacts).toEqual(artifacts);
    expect(back.attachments.get(0)?.map((a) => [a.name, a.text, a.size])).toEqual([
      ['reading.md', '# Reading\nBonds.', 16],
    ]);
  });

  it('deletes a chat with the artifact file beside it', async () => {
    t = openTestVault();
    const artifacts: Artifact[] = [
      {
        id: 'a1',
        kind: 'document',
        title: 'S',
        language: null,
        versions: [{ n: 1, content: 'x', at: '', turn: 0 }],
      },
    ];
    const turns: ChatTurn[] = [
      { role: 'user', text: 'Q' },
      { role: 'assistant', text: 'A' },
    ];
    const chat = {
      ...base,
      id: 'gone',
      turns,
      project: 'p-stats-0a0b',
      projectFolder: 'Vessa/Projects/Stats',
    };
    const { artifactsPath } = await saveConversation(chat, artifacts);
    expect(artifactsPath).toBe('Vessa/Projects/Stats/Vessa/Artifacts/gone.json');
    await deleteConversation('gone');
    expect(await reopenConversation('gone')).toBeNull();
    expect(existsSync(join(t.vault, artifactsPath!))).toBe(false);
    await expect(readSavedChat('gone')).rejects.toThrow('That chat is not in your notes folder any more.');
  });
});
