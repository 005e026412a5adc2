import { describe, expect, it } from 'vitest';
import { cardKey } from './keys';
import { cleanHead, parseStudySet, studySetCounts, studySetMarkdown, type StudySet } from './studySet';

const day = '2026-03-02';
const set = (over: Partial<StudySet> = {}): StudySet => ({
  path: 'ABCD1234/Revise/cells.md',
  unit: 'ABCD1234',
  title: 'Cells',
  summary: '',
  cards: [],
  questions: [],
  ai: false,
  created: '2026-02-01',
  sources: [],
  ...over,
});

/** Writes a set, reads it back, writes and reads it again. */
function twice(s: StudySet) {
  const first = parseStudySet(studySetMarkdown(s, day), s.path);
  const again = parseStudySet(studySetMarkdown(first, day), s.path);
  return { first, again };
}

describe('the study-set note as written', () => {
  it('has the exact shape the notes folder keeps', () => {
    const text = studySetMarkdown(
      set({
        ai: true,
        summary: '  Cells are small.  ',
        sources: ['Week 3, slides', 'Lecture'],
        cards: [{ front: 'What  is\nosmosis?', back: ' Water moving.\n\nAcross a membrane. ' }],
        questions: [{ prompt: 'Explain diffusion', answer: 'Down a gradient.' }],
      }),
      day,
    );
    expect(text).toBe(
      [
        '---',
        'tags: [revise, tavelo, flashcards, abcd1234]',
        'unit: ABCD1234',
        'created: 2026-02-01',
        'generated_by: lumora-ai',
        'source: "Week 3 slides, Lecture"',
        '---',
        '',
        '# Cells',
        '',
        '## Summary',
        '',
        'Cells are small.',
        '',
        '## Cards',
        '',
        '### What is osmosis?',
        'Water moving.',
        '',
        'Across a membrane.',
        '',
        '## Questions',
        '',
        '### Explain diffusion',
        'Down a gradient.',
        '',
      ].join('\n'),
    );
  });

  it('without a unit, a date or a title', () => {
    const text = studySetMarkdown(set({ unit: null, created: '', title: '  ' }), day);
    expect(text).toBe(
      ['---', 'tags: [revise, tavelo, flashcards]', `created: ${day}`, '---', '', '# Untitled set', ''].join(
        '\n',
      ),
    );
  });
});

describe('round trips', () => {
  it.each<[string, Partial<StudySet>]>([
    ['a source with quotes and backslashes', { sources: ['Lecture "A"', 'C:\\notes\\wk3', 'say \\"hi\\"'] }],
    ['a source with a comma', { sources: ['Smith, 2024'] }],
    ['a source with a line break', { sources: ['two\nlines'] }],
    ['a numbered front', { cards: [{ front: '1. Define osmosis', back: 'Water.' }] }],
    ['a bold front', { cards: [{ front: '**Key term**', back: 'Meaning.' }] }],
    ['a bold numbered front', { cards: [{ front: '**2) Key term**', back: 'Meaning.' }] }],
    [
      'headings inside a back',
      {
        cards: [
          { front: 'Steps', back: '# Not a title\n## Questions\n### Not a card\n#### Fine as it is\nend' },
          { front: 'After', back: 'still here' },
        ],
      },
    ],
    [
      'a back that is already escaped',
      { cards: [{ front: 'Esc', back: '\\## written by hand\n\\\\### twice' }] },
    ],
    [
      'headings inside the summary',
      { summary: '# Big\n## Cards\n### Stays a summary line\ntext', cards: [{ front: 'Q', back: 'A' }] },
    ],
    ['headings inside an answer', { questions: [{ prompt: 'Why?', answer: '## Summary\nbecause' }] }],
    ['CRLF backs and blank lines', { cards: [{ front: 'Crlf', back: 'one\r\n\r\ntwo' }] }],
  ])('%s', (_name, over) => {
    const given = set(over);
    const { first, again } = twice(given);
    expect(again).toEqual(first);
    expect(first.summary).toBe(given.summary.replace(/\r\n/g, '\n').trim());
    expect(first.cards).toEqual(
      given.cards.map((c) => ({ front: cleanHead(c.front), back: c.back.replace(/\r\n/g, '\n').trim() })),
    );
    expect(first.questions).toEqual(given.questions);
    expect(first.cards.map((c) => cardKey(first.unit, c.front))).toEqual(
      again.cards.map((c) => cardKey(again.unit, c.front)),
    );
    if (over.sources) expect(again.sources.join('|')).not.toMatch(/\\\\\\/);
  });

  it('sources read back as they were given, however often they are saved', () => {
    let s = set({ sources: ['Lecture "A"', 'C:\\notes'] });
    for (let i = 0; i < 4; i++) s = parseStudySet(studySetMarkdown(s, day), s.path);
    expect(s.sources).toEqual(['Lecture "A"', 'C:\\notes']);
  });

  it('a back with headings comes back whole, and the cards after it stay cards', () => {
    const back = '# Not a title\n## Questions\n### Not a card\nend';
    const { first } = twice(
      set({
        cards: [
          { front: 'Steps', back },
          { front: 'After', back: 'x' },
        ],
      }),
    );
    expect(first.cards).toEqual([
      { front: 'Steps', back },
      { front: 'After', back: 'x' },
    ]);
    expect(first.questions).toEqual([]);
    expect(first.title).toBe('Cells');
  });

  it('a summary with headings stays the summary', () => {
    const summary = '# Big\n## Cards\ntext';
    expect(twice(set({ summary })).first.summary).toBe(summary);
  });
});

describe('reading notes written by hand', () => {
  it('numbered and bold headings, a "Flashcards:" section, a "Notes" section that is dropped', () => {
    const s = parseStudySet(
      [
        '---',
        'Unit: "wxyz1234"',
        "source: 'Textbook'",
        '---',
        'stray line before the title',
        '# Osmosis set',
        '## Flashcards:',
        'dropped: before the first card',
        '### 1. What is osmosis?',
        'Water across a membrane.',
        '### **Turgor**',
        'Pressure.',
        '### 2) Empty back',
        '',
        '## Notes',
        'dropped',
        '### Not a card',
        'dropped too',
        '## Practice.',
        '### Explain it',
        'Like this.',
      ].join('\n'),
      'WXYZ1234/Revise/osmosis.md',
    );
    expect(s).toMatchObject({
      unit: 'wxyz1234',
      title: 'Osmosis set',
      sources: ['Textbook'],
      ai: false,
      created: '',
      cards: [
        { front: 'What is osmosis?', back: 'Water across a membrane.' },
        { front: 'Turgor', back: 'Pressure.' },
      ],
      questions: [{ prompt: 'Explain it', answer: 'Like this.' }],
    });
  });

  it.each([
    ['ABCD1234/Revise/cell-biology.md', 'ABCD1234', 'cell-biology'],
    ['Revise/loose.md', null, 'loose'],
    ['A/B/Revise/deep.md', null, 'deep'],
  ])('%s: the unit and title from the path', (path, unit, title) => {
    expect(parseStudySet('## Cards\n### Q\nA', path)).toMatchObject({ unit, title });
  });

  it.each([
    ['1. Define osmosis', 'Define osmosis'],
    ['**1. Define**', 'Define'],
    ['  spaced   out ', 'spaced out'],
    ['1.', ''],
    ['10) **Bold**', 'Bold'],
  ])('the head %j reads as %j', (head, want) => {
    expect(cleanHead(head)).toBe(want);
  });

  it.each([
    [1, 0, '1 card'],
    [2, 1, '2 cards, 1 question'],
    [0, 3, '3 questions'],
    [0, 0, ''],
  ])('%i cards and %i questions count as %j', (n, q, text) => {
    const s = set({
      cards: Array.from({ length: n }, (_, i) => ({ front: `f${i}`, back: 'b' })),
      questions: Array.from({ length: q }, (_, i) => ({ prompt: `p${i}`, answer: 'a' })),
    });
    expect(studySetCounts(s)).toBe(text);
  });
});
