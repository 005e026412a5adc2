/// <reference types="node" />
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { connectNotes } from '../../notes';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import {
  looseNotesKey,
  looseNotesStore,
  looseNoteSlug,
  newLooseNote,
  readLooseNotes,
  removeLooseNote,
  saveLooseNote,
  splitTitle,
  uniqueSlug,
  wordCountText,
  type LooseNote,
} from './looseNotes';

let t: TestVault | undefined;
const reports: string[] = [];
const report = (m: string) => void reports.push(m);
beforeEach(() => {
  localStorage.clear();
  looseNotesStore.reset();
  reports.length = 0;
});
afterEach(() => {
  t?.cleanup();
  t = undefined;
});

const at = Date.parse('2026-03-10T03:00:00.000Z');
const note = (title: string, unit: string | null = 'QXWV1001', text = 'Body'): LooseNote => ({
  ...newLooseNote(unit, at),
  title,
  text,
});

describe('quick notes', () => {
  it('files two notes of one unit titled Week 3 as slug and slug-2', async () => {
    t = openTestVault();
    const a = await saveLooseNote(note('Week 3'), report, at);
    const b = await saveLooseNote(note('Week 3'), report, at);
    expect([a.path, b.path]).toEqual(['QXWV1001/Notes/week-3.md', 'QXWV1001/Notes/week-3-2.md']);
    expect(existsSync(join(t.vault, 'QXWV1001/_unit.md'))).toBe(true);
    expect(readFileSync(join(t.vault, a.path!), 'utf8')).toBe(
      '---\ntags: [note, tavelo, qxwv1001]\ncreated: 2026-03-10T03:00:00.000Z\nunit: QXWV1001\n---\n\n# Week 3\n\nBody\n',
    );
    expect(Object.keys(readLooseNotes())).toHaveLength(2);
  });

  it('names an emoji-only title after the day', () => {
    expect(looseNoteSlug('🎉🎉', at)).toBe('note-2026-03-10');
    expect(looseNoteSlug("Don’t forget: Week 3's café", at)).toBe('dont-forget-week-3s-cafe');
  });

  it('moves a renamed note: the new file is written, then the old one removed', async () => {
    const order: string[] = [];
    t = openTestVault({
      writeTextFile: async (path, data) => {
        order.push('write ' + path.split('/').pop());
        const { writeFileSync } = await import('node:fs');
        writeFileSync(path, data);
      },
      remove: async (path) => {
        order.push('remove ' + path.split('/').pop());
        const { rmSync } = await import('node:fs');
        rmSync(path);
      },
    });
    const first = await saveLooseNote(note('Draft', null), report, at);
    order.length = 0;
    const moved = await saveLooseNote({ ...first, title: 'Final' }, report, at);
    expect(moved.path).toBe('Notes/final.md');
    expect(order).toEqual(['write final.md', 'remove draft.md']);
    expect(existsSync(join(t.vault, 'Notes/draft.md'))).toBe(false);
  });

  it('keeps the filed copy when the new write fails', async () => {
    let failing = false;
    t = openTestVault({
      writeTextFile: async (path, data) => {
        if (failing) throw new Error('disk full');
        const { writeFileSync } = await import('node:fs');
        writeFileSync(path, data);
      },
    });
    const first = await saveLooseNote(note('Draft', null), report, at);
    failing = true;
    const kept = await saveLooseNote({ ...first, title: 'Final', text: 'New words' }, report, at);
    expect(reports).toEqual(['That note was kept here but not written to your notes folder']);
    expect(existsSync(join(t.vault, 'Notes/draft.md'))).toBe(true);
    expect(kept).toMatchObject({ path: 'Notes/draft.md', text: 'New words' });
  });

  it('keeps a note with no path outside the desktop app, and removes it', async () => {
    connectNotes(null);
    const saved = await saveLooseNote(note('Offline'), report, at);
    expect(saved.path).toBeNull();
    expect(JSON.parse(localStorage.getItem(looseNotesKey)!)[saved.id].title).toBe('Offline');
    await removeLooseNote(saved);
    expect(readLooseNotes()).toEqual({});
  });

  it('gives a slug no other note of the unit would take', () => {
    const store = {
      x: { ...note('Week 3'), id: 'x', path: null },
      y: { ...note('Week 3', 'COMP1000'), id: 'y', path: null },
    };
    expect(uniqueSlug(store, 'QXWV1001', 'Week 3', 'z', at)).toBe('week-3-2');
    expect(uniqueSlug(store, 'QXWV1001', 'Week 3', 'x', at)).toBe('week-3');
  });

  it.each([
    ['\n\n  Title line  \n\nrest\n', { title: 'Title line', text: 'rest' }],
    ['', { title: '', text: '' }],
    [
      'a'.repeat(100) + ' ' + 'b'.repeat(30) + '\nmore',
      { title: 'a'.repeat(100), text: 'a'.repeat(100) + ' ' + 'b'.repeat(30) + '\n\nmore' },
    ],
  ])('splitTitle(%j)', (text, parts) => expect(splitTitle(text)).toEqual(parts));

  it('reads the store defensively and counts words', () => {
    localStorage.setItem(
      looseNotesKey,
      JSON.stringify({ a: { id: 'a', title: 't', text: 'x' }, b: { id: 'b', title: 1 } }),
    );
    expect(Object.keys(readLooseNotes())).toEqual(['a']);
    expect(readLooseNotes().a).toMatchObject({ unit: null, path: null });
    localStorage.setItem(looseNotesKey, '{oops');
    expect(readLooseNotes()).toEqual({});
    expect([wordCountText('  '), wordCountText('one'), wordCountText('one two\nthree')]).toEqual([
      'Empty',
      '1 word',
      '3 words',
    ]);
  });
});
