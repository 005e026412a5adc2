import { describe, expect, test } from 'vitest';
import {
  earlierWeeks,
  folderKindOfItem,
  isWritten,
  noteMatches,
  openByDefault,
  streamOfItem,
  unitFilePath,
  unitNotesOf,
  weekOfItem,
} from './unitRules';

describe('file page paths', () => {
  test.each([
    ['MERQ3243/Lectures/Week 1 slides.pdf', 'MERQ3243/Lectures/Week 1 slides.pdf'],
    ['MERQ3243/a.pdf', 'MERQ3243/a.pdf'],
    ['MERQ3243', null],
    ['MERQ3243/../secrets.txt', null],
    ['MERQ3243/./a.pdf', null],
    ['MERQ3243//a.pdf', null],
    ['MERQ3243/Lectures\\a.pdf', null],
    ['/MERQ3243/a.pdf', null],
    ['ACCT1101/a.pdf', null],
    ['merq3243/a.pdf', null],
    ['', null],
    [null, null],
  ])('%s opens as %s', (raw, wanted) => {
    expect(unitFilePath(raw, 'MERQ3243')).toBe(wanted);
  });
});

describe('where an item belongs', () => {
  test.each([
    ['Week 3 lecture slides', 'Week 3: Price discovery', 3, 'lecture', 'lecture'],
    ['Tutorial 3 workshop pack', 'Week 3: Price discovery', 3, 'tutorial', 'tutorial'],
    ['Lab sheet', 'Extras', null, 'tutorial', 'tutorial'],
    ['Report marking rubric', 'Assessment information', null, 'lecture', 'assignment'],
    ['Exam revision guide', 'Assessment information', null, 'lecture', 'exam'],
    ['Essay brief', 'Week 4', 4, 'lecture', 'assignment'],
    ['Unit outline', 'Unit information', null, 'lecture', 'material'],
    ['Slides for the guest talk', 'Extras', null, 'lecture', 'lecture'],
  ] as const)('%s in %s', (title, module, week, stream, kind) => {
    expect(streamOfItem(title, module)).toBe(stream);
    expect(folderKindOfItem(title, { name: module, week })).toBe(kind);
  });

  test('the week is the module’s, else one named in the title', () => {
    expect(weekOfItem(4, 'Week 2 recap')).toBe(4);
    expect(weekOfItem(null, 'Week 2 recap')).toBe(2);
    expect(weekOfItem(null, 'Reading list')).toBe(null);
  });
});

const session = (body: string) =>
  `---\ntags: [lumora, lecture, notes]\nweek: 3\n---\n\n# MERQ3243 Week 03: Lecture notes\n\n${body}\n`;

describe('notes of a unit', () => {
  test.each([
    [session('Your notes. Nothing in this file is ever rewritten by the app.'), false],
    [session('Paste the released solution here.'), false],
    [session(''), false],
    [session('Order books match bids and asks.'), true],
    ['# Reading log\n\nChapter 1 done.\n', true],
  ])('written: %#', (text, written) => {
    expect(isWritten(text)).toBe(written);
  });

  const notes = unitNotesOf(
    [
      { path: 'MERQ3243/Lectures/Week 03/notes.md', title: 'Lecture notes', mtime: 5, text: 'x' },
      { path: 'MERQ3243/Tutorials/Week 02/attempt.md', title: 'My attempt', mtime: 4, text: 'x' },
      { path: 'MERQ3243/Lectures/Week 14/notes.md', title: 'Stray week', mtime: 3, text: 'x' },
      { path: 'MERQ3243/Exam/Plan.md', title: 'Plan', mtime: 2, text: 'x' },
      { path: 'MERQ3243/Notes/Readings/Chapter 2.md', title: 'Chapter 2', mtime: 1, text: 'x' },
      { path: 'ACCT1101/Lectures/Week 01/notes.md', title: 'Other unit', mtime: 1, text: 'x' },
      // The unit's hub, made when the unit is opened, is not one of its notes.
      { path: 'MERQ3243/_unit.md', title: 'MERQ3243', mtime: 9, text: '# MERQ3243' },
    ],
    'MERQ3243',
  );

  test('each note is placed in its week, revision or the other folders, the hub left out', () => {
    expect(notes.map((n) => [n.path.slice(9), n.group, n.week, n.stream, n.folder])).toEqual([
      ['Exam/Plan.md', 'revision', null, null, 'Exam'],
      ['Lectures/Week 03/notes.md', 'week', 3, 'lecture', 'Lectures/Week 03'],
      ['Lectures/Week 14/notes.md', 'other', null, null, 'Lectures/Week 14'],
      ['Notes/Readings/Chapter 2.md', 'other', null, null, 'Notes/Readings'],
      ['Tutorials/Week 02/attempt.md', 'week', 2, 'tutorial', 'Tutorials/Week 02'],
    ]);
  });

  test.each([
    ['chapter', ['Notes/Readings/Chapter 2.md']],
    ['readings', ['Notes/Readings/Chapter 2.md']],
    ['week 3', ['Lectures/Week 03/notes.md']],
    ['Week 02', ['Tutorials/Week 02/attempt.md']],
    ['', notes.map((n) => n.path.slice(9))],
  ])('the filter %j keeps %j', (query, kept) => {
    expect(notes.filter((n) => noteMatches(n, query)).map((n) => n.path.slice(9))).toEqual(kept);
  });
});

describe('groups open by default', () => {
  const many = (count: number) =>
    unitNotesOf(
      Array.from({ length: count }, (_, i) => ({
        path: `U/Lectures/Week ${String((i % 12) + 1).padStart(2, '0')}/n${i}.md`,
        title: `n${i}`,
        // Weeks 5 and 9 hold the newest notes.
        mtime: i % 12 === 4 ? 900 : i % 12 === 8 ? 800 : i,
        text: 'x',
      })),
      'U',
    );

  test('every group of a unit with 24 notes', () => {
    expect(openByDefault(many(24)).all).toBe(true);
  });

  test('with 25, the two weeks changed last, the asked week and the chosen note’s folders', () => {
    const notes = [
      ...many(25),
      ...unitNotesOf([{ path: 'U/Notes/Readings/r.md', title: 'r', mtime: 1, text: 'x' }], 'U'),
    ];
    const open = openByDefault(notes, { week: 2, selected: 'U/Notes/Readings/r.md' });
    expect(open.all).toBe(false);
    expect([...open.weeks].sort((a, b) => a - b)).toEqual([2, 5, 9]);
    expect([...open.folders]).toEqual(['Notes', 'Notes/Readings']);
  });
});

test.each([
  [null, []],
  [1, []],
  [2, []],
  [3, [1]],
  [6, [1, 2, 3, 4]],
])('weeks folded before week %s', (anchor, folded) => {
  expect(earlierWeeks(anchor)).toEqual(folded);
});
