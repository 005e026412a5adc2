/// <reference types="node" />
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fakeNotes, nodeNotesFs } from './testing/fakePlatform';
import {
  captureToInbox,
  chooseNotesFolder,
  connectNotes,
  ensureVaultLayout,
  listNotes,
  notesIndex,
  noteExists,
  notesSummary,
  readNote,
  readOwnJson,
  readVaultBytes,
  searchNotes,
  storedVaultPath,
  sydneyTimestamp,
  vaultFileExists,
  vaultRoot,
  writeNote,
  writeOwnJson,
} from './index';
import { inboxTemplate } from './inbox';
import { deferred, openTestVault, type TestVault } from './testing/testVault';

let t: TestVault | undefined;
afterEach(() => {
  vi.useRealTimers();
  t?.cleanup();
  t = undefined;
  connectNotes(null);
});

const desktopOnly = 'Your notes are only available in the Lumora desktop app';
const noFolder = 'No notes folder yet. Choose one in Settings';

describe('outside the desktop app', () => {
  const calls: [string, () => Promise<unknown>][] = [
    ['notesIndex', () => notesIndex()],
    ['readNote', () => readNote('a.md')],
    ['writeNote', () => writeNote('a.md', 'x')],
    ['noteExists', () => noteExists('a.md')],
    ['readOwnJson', () => readOwnJson('x.json')],
    ['captureToInbox', () => captureToInbox('hello')],
    ['chooseNotesFolder', () => chooseNotesFolder()],
    ['ensureVaultLayout', () => ensureVaultLayout()],
    ['notesSummary', () => notesSummary()],
    ['storedVaultPath', () => storedVaultPath()],
  ];

  it.each(calls)('%s fails with the desktop sentence when nothing is connected', async (_name, call) => {
    await expect(call()).rejects.toThrow(desktopOnly);
  });

  it('and when the platform says it is not the desktop app', async () => {
    const fake = fakeNotes();
    connectNotes({ ...fake.platform, isDesktopApp: () => false });
    await expect(writeNote('a.md', 'x')).rejects.toMatchObject({ name: 'VaultError', message: desktopOnly });
    fake.cleanup();
  });
});

describe('where the notes folder is', () => {
  it.each([
    ['a stored path', '  /x/Notes  ', '/x/Notes'],
    ['double quotes', '"/x/My Notes"', '/x/My Notes'],
    ['single quotes, trimmed inside', "' /x/Notes '", '/x/Notes'],
    ['mismatched quotes stay', '"/x/Notes\'', '"/x/Notes\''],
  ])('%s', async (_name, stored, path) => {
    const fake = fakeNotes();
    connectNotes(fake.platform);
    fake.settings.set('vaultPath', stored);
    expect(await storedVaultPath()).toBe(path);
    fake.cleanup();
  });

  it("falls back to the back end's default, then to Documents/Lumora", async () => {
    const fake = fakeNotes();
    connectNotes(fake.platform);
    fake.settings.set('vaultPath', ' "" ');
    expect(await storedVaultPath()).toBe(join(fake.base, 'home/Documents/Lumora'));
    connectNotes({
      ...fake.platform,
      settings: { ...fake.platform.settings, defaults: async () => ({ vaultPath: "'/d/L'" }) },
    });
    expect(await storedVaultPath()).toBe('/d/L');
    connectNotes({
      ...fake.platform,
      settings: {
        ...fake.platform.settings,
        defaults: async () => {
          throw new Error('no command');
        },
      },
      documentDir: async () => '/Users/sam/Documents/',
    });
    expect(await storedVaultPath()).toBe('/Users/sam/Documents/Lumora');
    fake.cleanup();
  });

  it('is present only as an existing folder', async () => {
    t = openTestVault();
    expect(await vaultRoot()).toBe(t.vault);
    t.settings.set('vaultPath', join(t.base, 'missing'));
    expect(await vaultRoot()).toBeNull();
    writeFileSync(join(t.base, 'file'), '');
    t.settings.set('vaultPath', join(t.base, 'file'));
    expect(await vaultRoot()).toBeNull();
  });

  it('without it readers answer empty and the rest fail with the sentence', async () => {
    t = openTestVault();
    rmSync(t.vault, { recursive: true });
    expect(await noteExists('a.md')).toBe(false);
    expect(await vaultFileExists('a.pdf')).toBe(false);
    expect(await readVaultBytes('a.pdf')).toBeNull();
    expect(await readOwnJson('a.json')).toBeNull();
    expect(await notesSummary()).toBeNull();
    for (const call of [
      () => notesIndex(),
      () => listNotes(),
      () => searchNotes('ab'),
      () => writeNote('a.md', 'x'),
      () => writeOwnJson('a.json', '{}'),
      () => captureToInbox('x'),
    ]) {
      await expect(call()).rejects.toThrow(noFolder);
    }
  });
});

describe('chooseNotesFolder', () => {
  it.each([
    // iCloud Drive has no Linux client, so that place opens at the stored folder.
    ['icloud', 'vault', 'Choose or make a Lumora folder for your notes'],
    ['onedrive', 'home/OneDrive', 'Choose or make a Lumora folder for your notes'],
    ['local', 'home/Documents', 'Choose a folder for your notes'],
    [undefined, 'vault', 'Choose a folder for your notes'],
  ] as const)('for %s opens at %s', async (place, start, title) => {
    t = openTestVault();
    t.dialogAnswer = join(t.base, 'Chosen');
    expect(await chooseNotesFolder(place)).toBe(join(t.base, 'Chosen'));
    expect(t.dialogCalls).toEqual([
      { directory: true, recursive: true, multiple: false, title, defaultPath: join(t.base, start) },
    ]);
    expect(t.settings.get('vaultPath')).toBe(join(t.base, 'Chosen'));
  });

  it('keeps the setting when cancelled and marks the index stale when a folder is chosen', async () => {
    t = openTestVault();
    const first = await notesIndex();
    expect(await chooseNotesFolder('local')).toBeNull();
    expect(t.settings.get('vaultPath')).toBe(t.vault);
    expect(await notesIndex()).toBe(first);
    // Held within its 15 seconds until a folder is chosen; then built again and the new note found.
    t.put('Later.md', '# Later\n');
    expect(await notesIndex()).toBe(first);
    t.dialogAnswer = [t.vault];
    expect(await chooseNotesFolder()).toBe(t.vault);
    expect((await notesIndex()).notes.has('Later.md')).toBe(true);
  });

  it('opens at the stored folder when the home folder cannot be resolved', async () => {
    t = openTestVault();
    connectNotes({
      ...t.platform,
      homeDir: async () => {
        throw new Error('no home');
      },
    });
    await chooseNotesFolder('icloud');
    expect(t.dialogCalls[0].defaultPath).toBe(t.vault);
  });
});

describe('ensureVaultLayout', () => {
  it('creates the folder, its set-up folders and the inbox, each only when missing', async () => {
    t = openTestVault();
    rmSync(t.vault, { recursive: true });
    const v = t.vault;
    expect(await ensureVaultLayout()).toEqual({
      root: v,
      created: [v, join(v, '_lumora'), join(v, 'Chats'), join(v, 'Memory'), join(v, 'Lumora Inbox.md')],
    });
    expect(readFileSync(join(v, 'Lumora Inbox.md'), 'utf8')).toBe(inboxTemplate);
    writeFileSync(join(v, 'Lumora Inbox.md'), 'mine');
    rmSync(join(v, 'Memory'), { recursive: true });
    expect(await ensureVaultLayout()).toEqual({ root: v, created: [join(v, 'Memory')] });
    expect(readFileSync(join(v, 'Lumora Inbox.md'), 'utf8')).toBe('mine');
  });

  it('writes the inbox template line by line as the student first sees it', () => {
    expect(inboxTemplate.split('\n')).toEqual([
      '---',
      'tags: [inbox, tavelo]',
      '---',
      '',
      '# Lumora Inbox',
      '',
      'Quick captures from Lumora. File them into the right note when you review.',
      '',
      '',
    ]);
  });
});

describe('inbox captures', () => {
  it.each([
    ['summer time', '2026-01-15T02:05:00Z', '2026-01-15 13:05'],
    ['winter time', '2026-07-15T02:05:00Z', '2026-07-15 12:05'],
    ['the last minute of summer time', '2026-04-04T15:59:00Z', '2026-04-05 02:59'],
    ['the repeated hour after summer time ends', '2026-04-04T16:30:00Z', '2026-04-05 02:30'],
    ['the last minute before summer time starts', '2026-10-03T15:59:00Z', '2026-10-04 01:59'],
    ['the first minute of summer time', '2026-10-03T16:00:00Z', '2026-10-04 03:00'],
    ['midnight', '2026-07-14T14:00:00Z', '2026-07-15 00:00'],
  ])('timestamps on the Sydney clock: %s', (_name, iso, stamp) => {
    expect(sydneyTimestamp(new Date(iso))).toBe(stamp);
  });

  it('collapses the text into one line after the time, creating the inbox first', async () => {
    t = openTestVault();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-04-04T16:30:00Z'));
    expect(await captureToInbox('  look up\n\tmitosis  ')).toEqual({ path: 'Lumora Inbox.md' });
    expect(readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8')).toBe(
      inboxTemplate + '- 2026-04-05 02:30 look up mitosis\n',
    );
  });

  it('never glues onto the last line of an inbox the student edited', async () => {
    t = openTestVault();
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-01-15T02:05:00Z'));
    t.put('Lumora Inbox.md', '# Inbox\n- my own line');
    await captureToInbox('one');
    expect(readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8')).toBe(
      '# Inbox\n- my own line\n- 2026-01-15 13:05 one\n',
    );
    t.put('Lumora Inbox.md', '');
    await captureToInbox('two');
    expect(readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8')).toBe('- 2026-01-15 13:05 two\n');
    t.put('Lumora Inbox.md', 'windows\r\n');
    await captureToInbox('three');
    expect(readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8')).toBe(
      'windows\r\n- 2026-01-15 13:05 three\n',
    );
  });

  it('keeps both of two quick first captures', async () => {
    t = openTestVault();
    await Promise.all([
      captureToInbox('first'),
      ensureVaultLayout(),
      captureToInbox('second'),
      ensureVaultLayout(),
    ]);
    const text = readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8');
    expect(text.startsWith(inboxTemplate)).toBe(true);
    const lines = text.split('\n');
    expect(lines.filter((l) => l.startsWith('- ')).map((l) => l.slice(19))).toEqual(['first', 'second']);
  });

  it('goes on after a failed capture', async () => {
    let fail = true;
    t = openTestVault({
      writeTextFile: async (path, data, options) => {
        if (fail) {
          fail = false;
          throw new Error('disk full');
        }
        return nodeNotesFs().writeTextFile(path, data, options);
      },
    });
    await expect(captureToInbox('lost')).rejects.toThrow('disk full');
    await captureToInbox('kept');
    expect(readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8')).toMatch(/kept\n$/);
  });

  it.each([
    ['nothing', ' \n\t ', 'Nothing to capture'],
    ['4 001 characters after collapsing', 'a'.repeat(4001), 'That capture is too long'],
  ])('refuses %s', async (_name, text, message) => {
    t = openTestVault();
    await expect(captureToInbox(text)).rejects.toThrow(message);
  });

  it('takes exactly 4 000 characters after collapsing', async () => {
    t = openTestVault();
    await captureToInbox(`${'a'.repeat(3000)} \n\n   ${'b'.repeat(999)}`);
    expect(readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8')).toMatch(/ a{3000} b{999}\n$/);
  });

  it('shows in the index at once', async () => {
    t = openTestVault();
    t.put('Lumora Inbox.md', inboxTemplate);
    await notesIndex();
    await captureToInbox('zebra crossing');
    expect((await searchNotes('zebra')).map((h) => h.path)).toEqual(['Lumora Inbox.md']);
  });

  it('is serialised even when the inbox is slow to appear', async () => {
    const slow = deferred();
    let first = true;
    t = openTestVault({
      exists: async (path) => {
        const found = await nodeNotesFs().exists(path);
        if (first && path.endsWith('Lumora Inbox.md')) {
          // The first capture learns the inbox is missing, then is slow to act on it.
          first = false;
          await slow.promise;
        }
        return found;
      },
    });
    const a = captureToInbox('a');
    const b = captureToInbox('b');
    setTimeout(() => slow.resolve(), 20);
    await Promise.all([a, b]);
    const text = readFileSync(join(t.vault, 'Lumora Inbox.md'), 'utf8');
    expect(text.startsWith(inboxTemplate)).toBe(true);
    expect(text.match(/^- .* (a|b)$/gm)).toHaveLength(2);
  });
});
