/// <reference types="node" />
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { openTestVault, type TestVault } from '../notes/testing/testVault';
import { invalidateNotesIndex } from '../notes';
import { gradeCardIn, readCardStore, resetCardStoreForTests, writeCardStore } from './cardStore';
import { dueQueue, reviewEntries } from './deck';
import { cardKey } from './keys';
import { addDays } from './schedule';
import {
  deleteStudySet,
  fileCards,
  freeSetPath,
  listStudySets,
  notesInWeekRange,
  readUnitWeekNotes,
  saveStudySet,
  slugify,
  wordsByWeek,
} from './sets';
import { cardSources, invalidateCardSources } from './sources';
import type { StudySet } from './studySet';
import { readWeekCards } from './weekCards';

const day = '2026-03-02';
let t: TestVault;
beforeEach(() => {
  t = openTestVault();
  localStorage.clear();
  resetCardStoreForTests();
  invalidateCardSources();
});
afterEach(() => t.cleanup());

const read = (rel: string) => readFileSync(join(t.vault, rel), 'utf8');
const newSet = (over: Partial<StudySet>): StudySet => ({
  path: null,
  unit: 'ABCD1234',
  title: 'Cell biology',
  summary: '',
  cards: [],
  questions: [],
  ai: false,
  created: '',
  sources: [],
  ...over,
});

describe('names of new sets', () => {
  it.each([
    ['Cell biology', 'cell-biology'],
    ["Crème brûlée's method", 'creme-brulees-method'],
    ['  ---  ', 'note-2026-03-02'],
    ['a'.repeat(59) + ' b', 'a'.repeat(59)],
  ])('%j is named %j', (title, slug) => {
    expect(slugify(title, day)).toBe(slug);
  });

  it('two sets titled Cell biology in one unit are cell-biology and cell-biology-2', async () => {
    const first = await saveStudySet(newSet({ cards: [{ front: 'Q', back: 'A' }] }), day);
    const second = await saveStudySet(newSet({ cards: [{ front: 'Q2', back: 'A' }] }), day);
    expect([first.path, second.path]).toEqual([
      'ABCD1234/Revise/cell-biology.md',
      'ABCD1234/Revise/cell-biology-2.md',
    ]);
    expect(first.created).toBe(day);
    expect(read('ABCD1234/Revise/cell-biology.md')).toContain('created: 2026-03-02');
  });

  it('after 999 the name is refused', async () => {
    await expect(freeSetPath('ABCD1234', 'Cell biology', async () => true, day)).rejects.toThrow(
      'There are already 999 sets called cell-biology in that folder',
    );
  });
});

describe('every path made from an id stays a study set in the notes folder', () => {
  it.each([['../outside'], ['ABCD1234/../../x'], ['/etc'], ['Chats'], ['ABCD1234\nunit: x']])(
    'a new set under the unit %j is refused and nothing is written',
    async (unit) => {
      await expect(saveStudySet(newSet({ unit, cards: [{ front: 'Q', back: 'A' }] }), day)).rejects.toThrow();
      expect(existsSync(join(t.base, 'outside'))).toBe(false);
      expect(await listStudySets()).toEqual([]);
    },
  );

  it.each([
    ['../x/Revise/a.md'],
    ['/tmp/Revise/a.md'],
    ['ABCD1234/Lectures/Week 01/notes.md'],
    ['ABCD1234/Revise/a.txt'],
  ])('a set whose path is %j is neither saved nor deleted', async (path) => {
    t.put('ABCD1234/Lectures/Week 01/notes.md', 'kept');
    await expect(saveStudySet(newSet({ path, cards: [{ front: 'Q', back: 'A' }] }), day)).rejects.toThrow();
    await expect(deleteStudySet(path)).rejects.toThrow();
    expect(read('ABCD1234/Lectures/Week 01/notes.md')).toBe('kept');
  });

  it('a set without a unit goes to the top Revise folder', async () => {
    expect((await saveStudySet(newSet({ unit: null, cards: [{ front: 'Q', back: 'A' }] }), day)).path).toBe(
      'Revise/cell-biology.md',
    );
  });
});

describe('filing kept cards', () => {
  const cards = [
    { front: ' What is   osmosis? ', back: ' Water. ' },
    { front: 'what is osmosis?', back: 'Again, a repeat.' },
    { front: '', back: 'no front' },
    { front: 'No back', back: '  ' },
  ];

  it.each([
    [{ unit: 'nope', week: 3 }, 'Cards need a unit code to be filed under, not "nope"'],
    [{ unit: null, week: 3 }, 'Cards need a unit code to be filed under, not null'],
    [{ unit: '../ABCD1234', week: 3 }, 'Cards need a unit code to be filed under, not "../ABCD1234"'],
    [{ unit: 'ABCD1234', week: 14 }, 'Cards can only be filed under teaching weeks 1 to 13'],
    [{ unit: 'ABCD1234', week: 2.5 }, 'Cards can only be filed under teaching weeks 1 to 13'],
    [{ unit: 'ABCD1234', week: null, source: 'x' }, 'There were no cards to file'],
  ])('%j fails with %j', async (where, message) => {
    const given = message === 'There were no cards to file' ? [{ front: 'f', back: ' ' }] : cards;
    await expect(fileCards(where, given, day)).rejects.toThrow(message);
  });

  it('into week 3 with the stream Lecture: one note, the second filing writes nothing', async () => {
    const path = await fileCards(
      { unit: ' abcd1234 ', week: 3, stream: 'Lecture', source: 'Vessa,  chat' },
      cards,
      day,
    );
    expect(path).toBe('ABCD1234/Revise/Week 03 lecture.md');
    const first = read(path);
    expect(first).toContain('generated_by: lumora-ai');
    expect(first).toContain('source: "Vessa chat"');
    expect((await listStudySets(['ABCD1234']))[0].cards).toEqual([
      { front: 'What is osmosis?', back: 'Water.' },
    ]);
    expect(await fileCards({ unit: 'ABCD1234', week: 3, stream: 'Lecture' }, cards, day)).toBe(path);
    expect(read(path)).toBe(first);
  });

  it('a numbered front filed twice is known the second time', async () => {
    const numbered = [{ front: '1. Define osmosis', back: 'Water.' }];
    const path = await fileCards({ unit: 'ABCD1234', week: 4 }, numbered, day);
    const first = read(path);
    await fileCards({ unit: 'ABCD1234', week: 4 }, numbered, day);
    expect(read(path)).toBe(first);
  });

  it('new cards join the week set, and the source joins its sources once', async () => {
    await fileCards({ unit: 'ABCD1234', week: 3, source: 'Slides' }, [{ front: 'A', back: '1' }], day);
    await fileCards({ unit: 'ABCD1234', week: 3, source: 'Chat' }, [{ front: 'B', back: '2' }], day);
    await fileCards({ unit: 'ABCD1234', week: 3, source: 'Chat' }, [{ front: 'C', back: '3' }], day);
    const [set] = await listStudySets();
    expect(set).toMatchObject({
      path: 'ABCD1234/Revise/Week 03.md',
      title: 'Week 03',
      sources: ['Slides', 'Chat'],
    });
    expect(set.cards.map((c) => c.front)).toEqual(['A', 'B', 'C']);
  });

  it.each([['Lecture1'], ['a'.repeat(21)], ['   ']])(
    'the stream %j is left out of the name',
    async (stream) => {
      expect(await fileCards({ unit: 'ABCD1234', week: 3, stream }, [{ front: 'A', back: '1' }], day)).toBe(
        'ABCD1234/Revise/Week 03.md',
      );
    },
  );

  it('without a week, a new set named after the source; filed cards wait for the student', async () => {
    const path = await fileCards({ unit: 'ABCD1234', week: null, source: 'Osmosis chat' }, cards, day);
    expect(path).toBe('ABCD1234/Revise/osmosis-chat.md');
    const { sets, weekCards } = await cardSources(day);
    expect(dueQueue(sets, readCardStore(), day, weekCards)).toEqual([]);
  });
});

describe('reading the notes folder', () => {
  it('lists sets of the given units newest first, and skips what is not a set', async () => {
    t.put('ABCD1234/Revise/old.md', '---\ncreated: 2025-01-01\n---\n# Old\n## Cards\n### Q\nA');
    t.put('ABCD1234/Revise/new.md', '---\ncreated: 2026-01-01\n---\n# New\n## Cards\n### Q\nA');
    t.put('WXYZ1234/Revise/other.md', '# Other');
    t.put('ABCD1234/Lectures/Week 01/notes.md', '# not a set');
    expect((await listStudySets(['abcd1234'])).map((s) => s.title)).toEqual(['New', 'Old']);
    expect((await listStudySets()).map((s) => s.title)).toEqual(['New', 'Old', 'Other']);
  });

  it('answers nothing while there is no notes folder', async () => {
    t.settings.set('vaultPath', join(t.base, 'missing'));
    invalidateNotesIndex();
    expect(await listStudySets()).toEqual([]);
    expect(await readWeekCards(null, day)).toEqual([]);
    expect(await readUnitWeekNotes('ABCD1234')).toEqual([]);
  });

  it("a unit's own week notes by week and path: no cards notes, no assistant notes, no blank ones", async () => {
    t.put('ABCD1234/Lectures/Week 02/notes.md', 'two words');
    t.put('ABCD1234/Tutorials/Week 01/attempt.md', '---\nrevise: yes\n---\none two three');
    t.put('ABCD1234/Lectures/Week 01/summary.md', '---\ngenerated_by: "lumora-ai"\n---\nmade for you');
    t.put('ABCD1234/Lectures/Week 01/cards.md', '## Q\nA');
    t.put('ABCD1234/Lectures/Week 01/blank.md', '---\ntitle: x\n---\n');
    t.put('ABCD1234/Lectures/Week 14/notes.md', 'not a week');
    t.put('ABCD1234/Lectures/Revision/notes.md', 'not a week either');
    t.put('WXYZ1234/Lectures/Week 01/notes.md', 'another unit');
    const notes = await readUnitWeekNotes('ABCD1234');
    expect(notes.map((n) => [n.week, n.name, n.path])).toEqual([
      [1, 'Week 01 tutorial attempt', 'ABCD1234/Tutorials/Week 01/attempt.md'],
      [2, 'Week 02 lecture notes', 'ABCD1234/Lectures/Week 02/notes.md'],
    ]);
    expect([...wordsByWeek(notes)]).toEqual([
      [1, 3],
      [2, 2],
    ]);
    expect(notesInWeekRange(notes, { from: 1, to: 2 }).map((n) => n.name)).toEqual([
      'Week 02 lecture notes',
      'Week 01 tutorial attempt',
    ]);
  });
});

describe('a study set edited by hand keeps its schedules', () => {
  it('reordered, renumbered, re-titled, with a back rewritten and a heading in it', async () => {
    const saved = await saveStudySet(
      newSet({
        title: 'Osmosis',
        summary: 'Water and membranes.',
        cards: [
          { front: '1. Define osmosis', back: 'Water moving across a membrane.' },
          { front: 'What is turgor?', back: 'Pressure of the cell contents.' },
          { front: 'Name the cell wall polymer', back: 'Cellulose.\n## Questions\nnot a section' },
        ],
      }),
      day,
    );
    // Reviewing: each card graded Good today, the wall card failed.
    let store = readCardStore();
    for (const card of saved.cards)
      store = gradeCardIn(store, cardKey(saved.unit, card.front), card.front.startsWith('Name') ? 1 : 4, day);
    writeCardStore(store);
    const before = Object.fromEntries(saved.cards.map((c) => [c.front, store[cardKey(saved.unit, c.front)]]));

    // The student edits the note in another editor.
    const path = join(t.vault, saved.path!);
    const text = readFileSync(path, 'utf8');
    const edited = text
      .replace('# Osmosis', '# Osmosis, revised')
      .replace('### Define osmosis', '### 2.   Define   osmosis')
      .replace('### What is turgor?', '### **What is turgor?**')
      .replace('Pressure of the cell contents.', 'Pressure of the cell contents\non the wall.')
      .replace('Water and membranes.', 'Water, membranes and\n\nmore.');
    const [first, second, third] = edited.split('\n### ').slice(1);
    writeFileSync(
      path,
      edited.split('\n### ')[0] +
        '\n### ' +
        [third.trimEnd() + '\n', second, first].join('\n### ') +
        '\n\nA note to self at the end.\n',
    );
    invalidateNotesIndex();
    invalidateCardSources();
    resetCardStoreForTests();

    const tomorrow = addDays(day, 1);
    const { sets, weekCards } = await cardSources(tomorrow);
    expect(sets).toHaveLength(1);
    expect(sets[0].title).toBe('Osmosis, revised');
    const entries = reviewEntries(sets, readCardStore(), tomorrow, weekCards);
    expect(Object.fromEntries(entries.map((e) => [e.card.front, e.sched]))).toEqual(before);
    expect(entries.find((e) => e.card.front === 'What is turgor?')!.card.back).toBe(
      'Pressure of the cell contents\non the wall.',
    );
    expect(entries.map((e) => e.card.front)).toEqual([
      'Name the cell wall polymer',
      'What is turgor?',
      'Define osmosis',
    ]);
    expect(entries[0].card.back).toBe('Cellulose.\n## Questions\nnot a section');
    expect(entries[2].card.back).toMatch(/^Water moving across a membrane\.\n+A note to self at the end\.$/);
    expect(sets[0].questions).toEqual([]);
    // Nothing graded today comes back today; tomorrow the failed card is asked first.
    expect(dueQueue(sets, readCardStore(), day, weekCards)).toEqual([]);
    const queue = dueQueue(sets, readCardStore(), tomorrow, weekCards);
    expect(queue.map((e) => e.card.front)[0]).toBe('Name the cell wall polymer');
    expect(queue).toHaveLength(3);
  });
});
