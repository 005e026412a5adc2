import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge } from '../testing/fakeBridge';
import type { MemoryRecord, SavedChat } from '../shell/contracts/assistant';
import {
  chatsMarkdown,
  claimOncePerLoad,
  exportFileName,
  incognitoDefaultKey,
  memoriesMarkdown,
  readIncognitoDefault,
  resetLoadClaim,
  saveMarkdownFile,
  setIncognitoDefault,
} from './memory';

const now = new Date(2026, 2, 14, 9, 30);

const memory = (m: Partial<MemoryRecord>): MemoryRecord => ({
  id: 'm',
  topic: 'Topic',
  units: [],
  updated: null,
  established: [],
  openThreads: [],
  ...m,
});

describe('memoriesMarkdown', () => {
  it('says so when nothing was remembered', () => {
    expect(memoriesMarkdown([], now)).toBe(
      '# Lumora memories, exported 2026-03-14\n\nNothing was remembered yet.\n',
    );
  });

  it('writes each memory with only the parts it has', () => {
    const text = memoriesMarkdown(
      [
        memory({
          topic: 'Essay plan',
          units: ['HIST1001', 'ENGL2002'],
          updated: '2026-03-10T22:15:00.000Z',
          established: ['Thesis is about trade', 'Use Chicago style'],
          openThreads: ['Find a second source'],
        }),
        memory({ topic: 'Bare' }),
        memory({ topic: 'Only open', updated: '2026-03-01T00:00:00Z', openThreads: ['Ask the tutor'] }),
      ],
      now,
    );
    expect(text).toBe(
      [
        '# Lumora memories, exported 2026-03-14',
        '',
        '## Essay plan',
        '',
        'HIST1001, ENGL2002 · updated 2026-03-10',
        '',
        'Settled',
        '',
        '- Thesis is about trade',
        '- Use Chicago style',
        '',
        'Still open',
        '',
        '- Find a second source',
        '',
        '## Bare',
        '',
        '## Only open',
        '',
        'updated 2026-03-01',
        '',
        'Still open',
        '',
        '- Ask the tutor',
        '',
      ].join('\n'),
    );
  });
});

describe('chatsMarkdown', () => {
  const chats: Record<string, SavedChat> = {
    a: {
      title: 'Week 3 reading',
      units: ['BIOL1001'],
      updated: '2026-03-12T01:00:00Z',
      turns: [
        { role: 'user', text: '  What is osmosis?\n' },
        { role: 'assistant', text: 'Water moving across a membrane.' },
        { role: 'tool', text: 'note read' },
      ],
    },
    c: { title: 'No meta', units: [], updated: null, turns: [] },
  };
  const read = async (id: string) => {
    const chat = chats[id];
    if (!chat) throw new Error('unreadable');
    return chat;
  };

  it('says so when no chat was saved', async () => {
    expect(await chatsMarkdown([], now, read)).toBe(
      '# Lumora chats, exported 2026-03-14\n\nNo chats were saved yet.\n',
    );
  });

  it('writes the turns of each chat it can read, in history order, and skips the rest', async () => {
    expect(await chatsMarkdown([{ id: 'a' }, { id: 'b' }, { id: 'c' }], now, read)).toBe(
      [
        '# Lumora chats, exported 2026-03-14',
        '',
        '## Week 3 reading',
        '',
        'BIOL1001 · updated 2026-03-12',
        '',
        '**You:** What is osmosis?',
        '',
        '**Assistant:** Water moving across a membrane.',
        '',
        '**Assistant:** note read',
        '',
        '## No meta',
        '',
      ].join('\n'),
    );
  });
});

describe('the export date', () => {
  const tz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = tz;
  });

  it('is the local date, even where universal time is still yesterday', () => {
    process.env.TZ = 'Australia/Sydney';
    // 08:30 on 2 March in Sydney, 21:30 on 1 March in universal time.
    const morning = new Date('2026-03-01T21:30:00Z');
    expect(exportFileName('memories', morning)).toBe('Lumora memories 2026-03-02.md');
    expect(exportFileName('chats', morning)).toBe('Lumora chats 2026-03-02.md');
    expect(memoriesMarkdown([], morning).split('\n')[0]).toBe('# Lumora memories, exported 2026-03-02');
  });
});

describe('saveMarkdownFile in the desktop app', () => {
  const noPortal = (): string => {
    throw new Error('no portal');
  };
  it.each<[string, () => string | null, string | null, string]>([
    ['a chosen path', () => '/home/s/Lumora memories.md', null, 'saved'],
    ['a cancelled dialog', () => null, null, 'cancelled'],
    ['a refused write', () => '/root/x.md', 'forbidden path', 'failed'],
    ['a failing dialog', noPortal, null, 'failed'],
  ])('%s answers %s', async (_, answer, writeError, outcome) => {
    const bridge = installFakeBridge({
      'plugin:dialog|save': answer,
      'plugin:fs|write_text_file': () => {
        if (writeError) throw new Error(writeError);
        return null;
      },
    });
    expect(await saveMarkdownFile('Lumora memories 2026-03-14.md', '# text')).toBe(outcome);
    expect(bridge.callsTo('plugin:dialog|save')).toEqual([
      {
        options: {
          defaultPath: 'Lumora memories 2026-03-14.md',
          filters: [{ name: 'Markdown', extensions: ['md'] }],
        },
      },
    ]);
    if (outcome === 'saved')
      expect(bridge.callsTo('plugin:fs|write_text_file')).toMatchObject([
        { path: '/home/s/Lumora memories.md', data: '# text' },
      ]);
  });
});

describe('the incognito default', () => {
  it.each([
    ['on', true],
    ['ON', false],
    ['true', false],
    [null, false],
  ])('a stored %s reads %s', (stored, on) => {
    if (stored !== null) localStorage.setItem(incognitoDefaultKey, stored);
    expect(readIncognitoDefault()).toBe(on);
  });

  it('stores "on" and removes the key when off', () => {
    setIncognitoDefault(true);
    expect(localStorage.getItem(incognitoDefaultKey)).toBe('on');
    setIncognitoDefault(false);
    expect(localStorage.getItem(incognitoDefaultKey)).toBeNull();
  });

  it('is claimed once per page load', () => {
    resetLoadClaim();
    expect([claimOncePerLoad(), claimOncePerLoad()]).toEqual([true, false]);
  });
});
