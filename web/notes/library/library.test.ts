/// <reference types="node" />
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { notesIndex } from '../notesIndex';
import { openTestVault, type TestVault } from '../testing/testVault';
import { createNote, nameTakenText, removeNote, renameNote } from './changes';
import { libraryNote, type LibraryNote } from './model';
import { retitledText } from './retitle';
import { changeRefusal, noteNameProblem } from './rules';
import { planMoves, readSortLog, runSort, sortProposals, undoLastSort } from './sort';

let t: TestVault | undefined;
afterEach(() => {
  t?.cleanup();
  t = undefined;
});

async function library(): Promise<LibraryNote[]> {
  const index = await notesIndex({ force: true });
  return [...index.notes.values()].map((n) => libraryNote(n)).filter((n): n is LibraryNote => n !== null);
}

describe('shelves, locations and kinds', () => {
  it('sorts a fixture folder onto its shelves', async () => {
    t = openTestVault();
    const files: Record<string, string> = {
      'Lumora Inbox.md': '# Inbox\n\n- a thought\n',
      'README.md': '# Read me\n',
      'loose.md': '# Loose\n',
      'Notes/idea.md': '# Idea\n',
      'Notes/Imported/Old/a.md': '# A\n',
      'Recordings/r.md': '# R\n',
      'Chats/chat.md': '# Chat\n',
      'Memory/m.md': '# M\n',
      'Meetings/club.md': '# Club\n',
      'Hobby/bike.md': '# Bike\n',
      'pinned.md': '---\npinned: "True"\n---\n# Pinned\n',
      'COMP1000/_unit.md': '# COMP1000\n',
      'COMP1000/Lectures/Week 03/notes.md': '# Notes\n\nStacks and queues.\n',
      'COMP1000/Lectures/Week 04/notes.md': '# Notes\n',
      'COMP1000/Lectures/Week 05/notes.md':
        '---\nkind: lecture\n---\n\n# COMP1000 Week 05: Lecture notes\n\nYour notes. Nothing in this file is ever rewritten by the app.\n',
      'COMP1000/Tutorials/Week 03/notes.md': '# Notes\n\nDone.\n',
      'COMP1000/Tutorials/Week 03/attempt.md': '# Attempt\n\nMy go.\n',
      'COMP1000/Lectures/Week 03/Imported - slides.pdf.md': '# slides\n\ntext\n',
      'COMP1000/Notes/Imported/essay.md': '# Essay\n',
      'COMP1000/Notes/quick.md': '# Quick\n',
      'COMP1000/Revise/set.md': '# Set\n\n## Cards\n',
      'COMP1000/Meetings/group.md': '# Group\n',
      'COMP1000/Assignments/A1/_assignment.md': '# A1\n',
      'elsewhere.md': '---\nunit: "math2001" # from Canvas\nweek: 5\n---\n# Elsewhere\n',
      '_lumora/own.md': '# Own\n',
    };
    for (const [path, text] of Object.entries(files)) t.put(path, text);
    const rows = Object.fromEntries(
      (await library()).map((n) => [n.path, [n.shelf, n.location, n.word, n.unit, n.week, n.part]]),
    );
    expect(rows).toEqual({
      'Lumora Inbox.md': ['captures', 'inbox', 'Capture', null, null, null],
      'README.md': ['everything', 'root', 'Note', null, null, null],
      'loose.md': ['sort', 'root', 'Note', null, null, null],
      'Notes/idea.md': ['sort', 'notes-root', 'Note', null, null, null],
      'Notes/Imported/Old/a.md': ['sort', 'imports-root', 'Imported', null, null, null],
      'Recordings/r.md': ['sort', 'recordings-root', 'Note', null, null, null],
      'Chats/chat.md': ['vessa', 'chats', 'Chat', null, null, null],
      'Memory/m.md': ['vessa', 'memory', 'Memory', null, null, null],
      'Meetings/club.md': ['meetings', 'meetings-root', 'Meeting', null, null, null],
      'Hobby/bike.md': ['everything', 'own', 'Note', null, null, null],
      'pinned.md': ['everything', 'root', 'Note', null, null, null],
      'COMP1000/Lectures/Week 03/notes.md': ['unit', 'session', 'Lecture notes', 'COMP1000', 3, null],
      'COMP1000/Tutorials/Week 03/notes.md': ['unit', 'session', 'Tutorial notes', 'COMP1000', 3, null],
      'COMP1000/Tutorials/Week 03/attempt.md': ['unit', 'session', 'Tutorial attempt', 'COMP1000', 3, null],
      'COMP1000/Lectures/Week 03/Imported - slides.pdf.md': [
        'unit',
        'session',
        'Imported',
        'COMP1000',
        3,
        'imported',
      ],
      'COMP1000/Notes/Imported/essay.md': ['unit', 'imports', 'Imported', 'COMP1000', null, 'imported'],
      'COMP1000/Notes/quick.md': ['unit', 'notes', 'Note', 'COMP1000', null, 'notes'],
      'COMP1000/Revise/set.md': ['unit', 'revision', 'Flashcards', 'COMP1000', null, 'revision'],
      'COMP1000/Meetings/group.md': ['unit', 'meetings', 'Meeting', 'COMP1000', null, 'meetings'],
      'elsewhere.md': ['unit', 'root', 'Note', 'MATH2001', 5, null],
    });
  });

  it('cuts a long snippet at a word and drops a first line that repeats the title', async () => {
    t = openTestVault();
    t.put(
      'a.md',
      `# Topic\n\n## Part one\n\n- **Bold** [[Other note|other]] and \`code\` ${'word '.repeat(50)}\n`,
    );
    const [note] = await library();
    expect(note!.snippet.slice(0, 40)).toBe('Part one: Bold other and code word word ');
    expect(note!.snippet.endsWith('word…')).toBe(true);
    expect(note!.snippet.length).toBeLessThanOrEqual(171);
  });
});

describe('what Brain may rename or delete', () => {
  const ctx = { incognito: false, quickNotePaths: new Set(['comp1000/notes/kept.md', 'notes/study.md']) };
  it.each([
    ['COMP1000/Lectures/Week 03/notes.md', /by where it sits in its unit/],
    ['COMP1000/Lectures/Week 03/talk-2026-03-01-0900.md', /by where it sits/],
    ['COMP1000/Lectures/Week 03/my own.md', null],
    ['COMP1000/Meetings/group.md', null],
    ['COMP1000/Notes/mine.md', null],
    ['COMP1000/Notes/kept.md', /If you wrote it in the unit's Weeks/],
    ['Notes/study.md', /^Study keeps this note by its path/],
    ['COMP1000/Notes/Imported/slides.pdf.md', /beside the file it was read from/],
    ['COMP1000/Revise/set.md', /by where it sits/],
    ['Memory/me.md', /manage them in the Memory and Chats tabs/],
    ['chats/x.md', /manage them in the Memory and Chats tabs/],
    ['_lumora/x.md', /keeps this note for itself/],
    ['lumora inbox.md', /Quick capture files into this note/],
    ['Hobby/bike.md', null],
  ])('%s', (path, refusal) => {
    const answer = changeRefusal(path, ctx);
    if (refusal === null) expect(answer).toBeNull();
    else expect(answer).toMatch(refusal);
  });

  it('refuses everything in incognito and keeps a note being summarised', () => {
    expect(changeRefusal('Hobby/bike.md', { incognito: true })).toBe(
      "Incognito is on, so notes can't be changed.",
    );
    expect(
      changeRefusal('Recordings/r.md', {
        incognito: false,
        summarising: { path: 'Recordings/r.md', text: 'Busy.' },
      }),
    ).toBe('Busy.');
  });

  it.each([
    ['  ', 'Give the note a name.'],
    ['a/b', 'A note name can\'t hold / \\ : * ? " < > or |.'],
    ['bell\u0007here', 'A note name can\'t hold / \\ : * ? " < > or |.'],
    ['.secret', "A note name can't start with a full stop."],
    ['x'.repeat(101), 'Keep the name under 100 characters.'],
    ['Reading list for week 9.MD', null],
  ])('names %j', (name, problem) => {
    expect(noteNameProblem(name)).toBe(problem);
  });
});

describe('renaming', () => {
  it.each([
    [
      'title and heading follow',
      '---\ntitle: Old\n---\n# Old\n\nx\n',
      '---\ntitle: New: one\n---\n# New: one\n\nx\n'.replace('title: New: one', 'title: "New: one"'),
    ],
    [
      'a single-quoted title keeps its quotes',
      "---\ntitle: 'Old'\n---\nbody\n",
      "---\ntitle: 'New: one'\n---\nbody\n",
    ],
    ['a different heading stays', '# Something else\n', null],
  ])('%s', (_, text, expected) => {
    expect(retitledText(text, 'Old', 'New: one')).toBe(expected);
  });

  it('moves the file, retitles it, and refuses a name that is taken', async () => {
    t = openTestVault();
    t.put('Hobby/Old.md', '# Old\n\nbody\n');
    t.put('Hobby/Other.md', '# Other\n');
    expect(await renameNote('Hobby/Old.md', 'New')).toEqual({ path: 'Hobby/New.md', titleUpdated: true });
    expect(readFileSync(join(t.vault, 'Hobby/New.md'), 'utf8')).toBe('# New\n\nbody\n');
    await expect(renameNote('Hobby/New.md', 'Other')).rejects.toThrow(nameTakenText);
  });

  it('a rename differing only in case never replaces another note', async () => {
    t = openTestVault();
    t.put('Hobby/Plan.md', '# Plan\n\nmine\n');
    t.put('Hobby/plan.md', '# plan\n\nanother\n');
    await expect(renameNote('Hobby/Plan.md', 'plan')).rejects.toThrow(nameTakenText);
    expect(readFileSync(join(t.vault, 'Hobby/plan.md'), 'utf8')).toBe('# plan\n\nanother\n');
    t.put('Hobby/Solo.md', '# Solo\n');
    expect((await renameNote('Hobby/Solo.md', 'solo')).path).toBe('Hobby/solo.md');
    expect(readdirSync(join(t.vault, 'Hobby')).sort()).toEqual(['Plan.md', 'plan.md', 'solo.md']);
  });

  it('deleting a note that is already gone says so', async () => {
    t = openTestVault();
    t.put('a.md', '# A\n');
    await removeNote('a.md');
    expect(existsSync(join(t.vault, 'a.md'))).toBe(false);
    await expect(removeNote('a.md')).rejects.toThrow("That note isn't in your notes folder any more");
  });

  it('creates a note at the top and refuses one that exists', async () => {
    t = openTestVault();
    expect(await createNote('Reading list', null, () => '')).toBe('Reading list.md');
    expect(readFileSync(join(t.vault, 'Reading list.md'), 'utf8')).toBe('# Reading list\n');
    await expect(createNote('Reading list.md', null, () => '')).rejects.toThrow(nameTakenText);
  });
});

describe('sorting notes', () => {
  const units = [
    { code: 'COMP1000', name: 'Data Structures' },
    { code: 'MATH2001', name: 'Linear Algebra' },
  ];

  async function proposals() {
    const notes = await library();
    const index = await notesIndex();
    const texts = new Map([...index.notes.values()].map((n) => [n.path, n.text]));
    return sortProposals(notes, { units, texts, taken: new Set(index.notes.keys()) });
  }

  it('proposes a home for each note, leaving guesses from the text unticked', async () => {
    t = openTestVault();
    t.put('Notes/Imported/COMP1000/Week 2/stacks.md', '# Stacks\n');
    t.put('Notes/comp1000 list.md', '# List\n');
    t.put('Notes/matrices.md', '# Matrices\n\nEigenvalues for linear algebra class.\n');
    t.put('Notes/both.md', '# Both\n\nCOMP1000 and MATH2001.\n');
    t.put('Notes/tagged.md', '---\ntags: [math2001]\n---\n# Tagged\n');
    t.put('COMP1000/Notes/comp1000 list.md', '# taken\n');
    const rows = (await proposals()).map((p) => [p.from, p.to, p.why, p.strong]);
    expect(rows).toEqual([
      ['Notes/both.md', null, 'It names more than one of your units', false],
      ['Notes/comp1000 list.md', 'COMP1000/Notes/comp1000 list 2.md', 'Unit from the file name', true],
      [
        'Notes/Imported/COMP1000/Week 2/stacks.md',
        'COMP1000/Lectures/Week 02/Imported - stacks.md',
        'Unit from the folder name, week from the path',
        true,
      ],
      ['Notes/matrices.md', 'MATH2001/Notes/matrices.md', 'Unit from what it is about', false],
      ['Notes/tagged.md', 'MATH2001/Notes/tagged.md', 'Unit from its tags', true],
    ]);
  });

  it('moves a note read from a PDF with the PDF, and undo puts both back', async () => {
    t = openTestVault();
    t.put('Notes/Imported/COMP1000 slides.pdf', 'PDF');
    t.put('Notes/Imported/COMP1000 slides.pdf.md', '# COMP1000 slides\n');
    const [p] = await proposals();
    const moves = await planMoves([p!], new Set());
    expect(moves).toEqual([
      { from: 'Notes/Imported/COMP1000 slides.pdf.md', to: 'COMP1000/Notes/Imported/COMP1000 slides.pdf.md' },
      { from: 'Notes/Imported/COMP1000 slides.pdf', to: 'COMP1000/Notes/Imported/COMP1000 slides.pdf' },
    ]);
    const result = await runSort(moves);
    expect(result).toMatchObject({ notesMoved: 1, failures: [] });
    expect(existsSync(join(t.vault, 'COMP1000/Notes/Imported/COMP1000 slides.pdf'))).toBe(true);
    const [logged] = await readSortLog();
    expect(logged).toMatchObject({ moves: result.moved });
    expect(logged!.pending).toBeUndefined();
    expect(await undoLastSort()).toEqual({ back: 1, movedSince: 0, failed: 0 });
    expect(existsSync(join(t.vault, 'Notes/Imported/COMP1000 slides.pdf'))).toBe(true);
    expect(await readSortLog()).toEqual([]);
  });

  it('reports a note moved since and leaves it', async () => {
    t = openTestVault();
    t.put('Notes/comp1000 a.md', '# a\n');
    t.put('Notes/comp1000 b.md', '# b\n');
    await runSort(await planMoves(await proposals(), new Set()));
    const { renameSync } = await import('node:fs');
    renameSync(join(t.vault, 'COMP1000/Notes/comp1000 a.md'), join(t.vault, 'elsewhere.md'));
    expect(await undoLastSort()).toEqual({ back: 1, movedSince: 1, failed: 0 });
    expect(existsSync(join(t.vault, 'elsewhere.md'))).toBe(true);
    expect(existsSync(join(t.vault, 'Notes/comp1000 b.md'))).toBe(true);
  });

  it('writes the log before moving, so an interrupted sort can be undone', async () => {
    // The app closes after the first move: the second move and the log's final rewrite never
    // happen, so the log still holds the pending entry with both planned moves.
    let renames = 0;
    let logWrites = 0;
    let logBeforeFirstMove: string | null = null;
    t = openTestVault({
      rename: async (from, to) => {
        renames += 1;
        if (renames === 1) logBeforeFirstMove = readFileSync(join(t!.vault, '_lumora/sort-log.json'), 'utf8');
        if (renames === 2) throw new Error('The app was closed');
        const { rename } = await import('node:fs/promises');
        await rename(from, to);
      },
      writeTextFile: async (path, data) => {
        if (path.endsWith('sort-log.json') && ++logWrites === 2) throw new Error('The app was closed');
        const { writeFile } = await import('node:fs/promises');
        await writeFile(path, data);
      },
    });
    t.put('Notes/comp1000 a.md', '# a\n');
    t.put('Notes/comp1000 b.md', '# b\n');
    const moves = await planMoves(await proposals(), new Set());
    await runSort(moves);
    expect(JSON.parse(logBeforeFirstMove!).sorts[0]).toMatchObject({ pending: true, moves });
    expect((await readSortLog())[0]).toMatchObject({ pending: true, moves });
    expect(await undoLastSort()).toEqual({ back: 1, movedSince: 0, failed: 0 });
    expect(readdirSync(join(t.vault, 'Notes')).sort()).toEqual(['comp1000 a.md', 'comp1000 b.md']);
    expect(await readSortLog()).toEqual([]);
  });

  it('moves nothing when the undo list cannot be saved', async () => {
    t = openTestVault({
      writeTextFile: async (path, data) => {
        if (path.endsWith('sort-log.json')) throw new Error('disk full');
        const { writeFile } = await import('node:fs/promises');
        await writeFile(path, data);
      },
    });
    t.put('Notes/comp1000 a.md', '# a\n');
    await expect(runSort(await planMoves(await proposals(), new Set()))).rejects.toThrow(
      'Lumora could not save the undo list, so nothing was moved.',
    );
    expect(existsSync(join(t.vault, 'Notes/comp1000 a.md'))).toBe(true);
  });
});
