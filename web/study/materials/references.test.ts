import { afterEach, describe, expect, it } from 'vitest';

import {
  applyFilledFields,
  emptyTarget,
  fillReferencesPrompt,
  formatReference,
  isTargetFresh,
  missingReferenceFields,
  moveReferences,
  newReference,
  normaliseReferenceStyle,
  readPublished,
  readReferenceDesk,
  referencesStoreKey,
  saveReferenceDesk,
  referenceKeptText,
  referencesNote,
  referencesNotePath,
  referenceTarget,
  targetLabel,
  targetSourceText,
  unitCodeInUrl,
  unitsInText,
  type Reference,
} from './references';

// 5 March 2024, 10:00 in Sydney.
const keptAt = Date.parse('2024-03-04T23:00:00Z');

const ref = (fields: Partial<Reference>): Reference => ({
  id: 'r:1',
  url: 'https://example.org/page',
  title: 'A page',
  site: 'Example',
  author: 'Jane Doe',
  published: '2024-03-05',
  at: keptAt,
  unit: 'COMP1010',
  session: null,
  note: '',
  ...fields,
});

describe('citations', () => {
  it.each([
    [
      'author ending in a full stop, ISO time stamp',
      { author: 'Smith, J.', published: '2024-03-05T10:00:00Z' },
      'Smith, J. (2024, March 5). A page. Example. https://example.org/page',
      "Smith, J., 'A page' (Web Page, 5 March 2024) <https://example.org/page>.",
    ],
    [
      'written-out date',
      { published: 'March 5, 2024' },
      'Jane Doe. (n.d.). A page. Example. Retrieved 5 March 2024, from https://example.org/page',
      "Jane Doe, 'A page' (Web Page, n d) <https://example.org/page>.",
    ],
    [
      'site equal to the author in another case',
      { author: 'EXAMPLE', site: 'example', published: '2023-11' },
      'EXAMPLE. (2023, November). A page. https://example.org/page',
      "EXAMPLE, 'A page' (Web Page, November 2023) <https://example.org/page>.",
    ],
    [
      'no author, a year only',
      { author: '', published: '2021' },
      'A page. (2021). Example. https://example.org/page',
      "'A page' (Web Page, 2021) <https://example.org/page>.",
    ],
    [
      'no title, no site, trailing dots',
      { author: 'Doe ..', title: '', site: '' },
      'Doe. (2024, March 5). [No title]. https://example.org/page',
      "Doe .., '[No title]' (Web Page, 5 March 2024) <https://example.org/page>.",
    ],
  ])('%s', (_name, fields, apa, aglc) => {
    expect(formatReference(ref(fields), 'apa')).toBe(apa);
    expect(formatReference(ref(fields), 'aglc')).toBe(aglc);
  });

  it.each([
    ['2024-03-05', { year: 2024, month: 3, day: 5 }],
    [' 2024-03-05 09:00 ', { year: 2024, month: 3, day: 5 }],
    ['2024', { year: 2024, month: null, day: null }],
    ['2024-13', null],
    ['2024-02-32', null],
    ['0999', null],
    ['March 5, 2024', null],
    ['2024/03/05', null],
    ['', null],
  ])('reads %j', (text, date) => expect(readPublished(text)).toEqual(date));

  it('lists what is missing in order', () => {
    expect(missingReferenceFields(ref({ author: ' ', title: '', published: 'soon' }))).toEqual([
      'author',
      'title',
      'published',
    ]);
    expect(missingReferenceFields(ref({}))).toEqual([]);
  });

  it.each([
    ['aglc', 'aglc'],
    [' AGLC ', 'aglc'],
    ['apa', 'apa'],
    ['mla', 'apa'],
    [undefined, 'apa'],
  ])('normalises the style %j', (value, style) => expect(normaliseReferenceStyle(value)).toBe(style));
});

describe('the references note', () => {
  const now = new Date('2024-03-06T01:02:03.000Z');

  it('is written exactly', () => {
    const refs = [
      ref({ id: 'r:a', note: '  for the intro  ' }),
      ref({ id: 'r:b', url: 'https://x.test/', title: '', author: '', site: '', published: 'March 5, 2024' }),
      ref({ id: 'r:c', title: 'Filled one', filled: ['author', 'published'] }),
    ];
    expect(referencesNote('COMP1010', refs, 'apa', now)).toBe(
      [
        '---',
        'tags: [references, tavelo, comp1010]',
        'style: APA 7',
        'updated: 2024-03-06T01:02:03.000Z',
        'unit: COMP1010',
        '---',
        '',
        '# References for COMP1010',
        '',
        'APA 7, formatted from what each page said about itself.',
        '',
        '- Jane Doe. (2024, March 5). A page. Example. https://example.org/page',
        '  - for the intro',
        '- [No title]. (n.d.). Retrieved 5 March 2024, from https://x.test/',
        '- Jane Doe. (2024, March 5). Filled one. Example. https://example.org/page',
        '',
        '## Still missing',
        '',
        'These pages did not say everything a citation needs. Check them before you submit.',
        '',
        '- author, title, published: https://x.test/',
        '',
        '## Filled by Vessa',
        '',
        'Vessa suggested these fields because the page did not give them. They are not checked facts.',
        '',
        '- author, published: Filled one',
        '',
      ].join('\n'),
    );
  });

  it('says so when nothing is kept, without a unit', () => {
    expect(referencesNote(null, [], 'aglc', now)).toBe(
      [
        '---',
        'tags: [references, tavelo]',
        'style: AGLC 4',
        'updated: 2024-03-06T01:02:03.000Z',
        '---',
        '',
        '# References',
        '',
        'AGLC 4, formatted from what each page said about itself.',
        '',
        'No references kept yet.',
        '',
      ].join('\n'),
    );
  });

  it('lives in the given folder', () => {
    expect(referencesNotePath('COMP1010')).toBe('COMP1010/References.md');
    expect(referencesNotePath('')).toBe('References.md');
  });
});

describe('filling gaps', () => {
  const gaps = [
    ref({ id: 'r:full' }),
    ref({ id: 'r:gap', author: '', published: '', site: '' }),
    ref({ id: 'r:notitle', title: '' }),
  ];

  it('asks only about what is missing', () => {
    expect(fillReferencesPrompt(gaps)).toBe(
      [
        'These references are missing fields a citation needs. Fill only the fields listed as missing.',
        '',
        '1. id: r:gap',
        '   link: https://example.org/page',
        '   title: A page',
        '   missing: author, published',
        '2. id: r:notitle',
        '   link: https://example.org/page',
        '   site: Example',
        '   missing: title',
        '',
        'Answer with JSON only, as an array of {"id": "...", "author": "...", "title": "...", "published": "YYYY-MM-DD"}.',
        'Leave a field out entirely when you do not know it. Do not guess an author from the site name.',
        'Do not add any other text.',
      ].join('\n'),
    );
    expect(fillReferencesPrompt([ref({})])).toBe('');
  });

  it('fills empty fields from a reply wrapped in prose, never overwriting', () => {
    const reply =
      'Sure! [{"id": "r:gap", "author": " Ann Lee ", "title": "Other", "published": "2020-01-02"},' +
      ' {"id": "r:notitle", "title": "Found"}, {"id": "r:full", "author": "Nope"}, {"id": "", "title": "x"}, 7] Done.';
    const out = applyFilledFields(gaps, reply);
    expect(out[0]).toEqual(gaps[0]);
    expect(out[1]).toMatchObject({
      author: 'Ann Lee',
      title: 'A page',
      published: '2020-01-02',
      filled: ['author', 'published'],
    });
    expect(out[2]).toMatchObject({ title: 'Found', filled: ['title'] });
    // A date the reader cannot read is not taken.
    expect(applyFilledFields(gaps, '[{"id": "r:gap", "published": "Jan 2020"}]')[1].published).toBe('');
  });

  it.each(['no json here', '[{"id": broken]', '{"id": "r:gap"}'])('leaves %j unchanged', (reply) => {
    expect(applyFilledFields(gaps, reply)).toEqual(gaps);
  });
});

describe('where a reference is filed', () => {
  it.each([
    ['/units/comp1010/weeks', 'COMP1010'],
    ['/study/%63omp2020?week=3', 'COMP2020'],
    ['/notes?note=12345%2Fx.md', null],
    ['/units/12345#top', '12345'],
    ['/bad/%E0%A4%A', null],
    ['/today', null],
  ])('finds the unit in %j', (path, code) => expect(unitCodeInUrl(path)).toBe(code));

  it('prefers the choice, then the page, then the timetable', () => {
    const chosen = { unit: 'MATH1001', session: 'Week 2', at: 0 };
    expect(referenceTarget({ chosen, path: '/units/COMP1010' })).toEqual({
      unit: 'MATH1001',
      session: 'Week 2',
      source: 'chosen',
    });
    expect(referenceTarget({ path: '/units/COMP1010', nowUnit: 'X' })).toEqual({
      unit: 'COMP1010',
      session: null,
      source: 'page',
    });
    expect(referenceTarget({ nowUnit: 'BIOL1001', nowTitle: 'Lab', nextUnit: 'X' })).toEqual({
      unit: 'BIOL1001',
      session: 'Lab',
      source: 'now',
    });
    expect(referenceTarget({ nextUnit: 'BIOL1001', nextTitle: 'Lecture' }).source).toBe('next');
    expect(referenceTarget({})).toEqual({ unit: null, session: null, source: 'none' });
  });

  it('keeps a choice fresh for three hours and while the open page agrees', () => {
    const chosen = { unit: 'MATH1001', session: null, at: 1_000, path: '/units/COMP1010' };
    expect(isTargetFresh(null, '/', 1_000)).toBe(false);
    expect(isTargetFresh(chosen, '/today', 1_000 + 10_800_000)).toBe(true);
    expect(isTargetFresh(chosen, '/today', 1_001 + 10_800_000)).toBe(false);
    expect(isTargetFresh(chosen, '/units/COMP1010', 2_000)).toBe(true);
    expect(isTargetFresh(chosen, '/units/MATH1001', 2_000)).toBe(true);
    expect(isTargetFresh(chosen, '/units/BIOL1001', 2_000)).toBe(false);
  });

  const units = [
    { code: 'COMP1010', name: 'Introduction to Programming' },
    { code: 'BIOL1001', name: 'Cell Biology' },
    { code: 'CHEM1001', name: 'Chemistry of Cells' },
    { code: '48024', name: 'Applied Science Studies' },
  ];

  it.each([
    ['notes for comp 1010 and more', null, { unit: 'COMP1010', named: true }],
    ['biol-1001 vs COMP1010', null, { unit: null, named: true }],
    ['see 48024 today', null, { unit: '48024', named: true }],
    ['MATH1001 is not mine', 'BIOL1001', { unit: 'BIOL1001', named: false }],
    ['my programmers guide', null, { unit: null, named: false }],
    ['what is biology', null, { unit: 'BIOL1001', named: true }],
    ['biology and chemists', 'CHEM1001', { unit: 'CHEM1001', named: true }],
    ['biology and chemists', 'COMP1010', { unit: null, named: true }],
    ['applied science studies', 'COMP1010', { unit: 'COMP1010', named: false }],
    ['programmingly123', null, { unit: 'COMP1010', named: true }],
    ['programmingxxxxxx', null, { unit: null, named: false }],
  ])('reads %j', (text, fallback, answer) => expect(unitsInText(text, units, fallback)).toEqual(answer));

  it('labels targets', () => {
    expect(targetLabel({ unit: 'COMP1010', session: 'Lecture 3', source: 'now' })).toBe(
      'COMP1010, Lecture 3',
    );
    expect(targetLabel({ unit: 'COMP1010', session: null, source: 'page' })).toBe('COMP1010');
    expect(targetLabel({ unit: null, session: null, source: 'none' })).toBe('No unit');
    expect(targetSourceText({ unit: null, session: null, source: 'asked' })).toBe('From your last question');
    expect(targetSourceText({ unit: 'X', session: null, source: 'chosen' })).toBeNull();
  });
});

describe('the list', () => {
  it('makes a new reference from a page', () => {
    const r = newReference(
      { url: 'https://a.test', title: ' T ', site: null, author: ' A ', published: ' 2024 ' },
      { unit: 'COMP1010', session: 'Lab', source: 'now' },
      keptAt,
    );
    expect(r).toMatchObject({
      url: 'https://a.test',
      title: 'T',
      site: '',
      author: 'A',
      published: '2024',
      at: keptAt,
    });
    expect(r).toMatchObject({ unit: 'COMP1010', session: 'Lab', note: '' });
    expect(r.id).toMatch(new RegExp(`^r:${keptAt.toString(36)}[0-9a-z]{6}$`));
  });

  it('moves within a unit and lists other units first', () => {
    const all = [ref({ id: '1' }), ref({ id: 'x', unit: 'OTHR1000' }), ref({ id: '2' }), ref({ id: '3' })];
    expect(moveReferences(all, 'COMP1010', '3', -2).map((r) => r.id)).toEqual(['x', '3', '1', '2']);
    expect(moveReferences(all, 'COMP1010', '1', -1)).toEqual(all);
    expect(moveReferences(all, 'COMP1010', 'nope', 1)).toEqual(all);
  });

  it('says when it was kept', () => {
    expect(referenceKeptText(ref({}))).toBe('Example, kept 5 March 2024');
    expect(referenceKeptText(ref({ site: '' }))).toBe('Kept 5 March 2024');
  });
});

describe('the reference desk in storage', () => {
  afterEach(() => window.localStorage.clear());

  it('drops entries without an id or url, fills missing texts and keeps only known filled fields', () => {
    window.localStorage.setItem(
      referencesStoreKey,
      JSON.stringify([
        {
          id: 'r1',
          url: 'https://a.example',
          title: 'A',
          unit: 'COMP1000',
          filled: ['author', 'bogus'],
          at: 5,
        },
        { id: 'r2', url: 'https://b.example' },
        { url: 'https://no-id.example' },
        { id: 7, url: 'https://bad-id.example' },
        null,
      ]),
    );
    expect(readReferenceDesk(99)).toEqual([
      {
        id: 'r1',
        url: 'https://a.example',
        title: 'A',
        site: '',
        author: '',
        published: '',
        at: 5,
        unit: 'COMP1000',
        session: null,
        note: '',
        filled: ['author'],
      },
      {
        id: 'r2',
        url: 'https://b.example',
        title: '',
        site: '',
        author: '',
        published: '',
        at: 99,
        unit: null,
        session: null,
        note: '',
      },
    ]);
  });

  it.each(['not json', '{"id":"r1"}'])('reads %j as an empty desk', (stored) => {
    window.localStorage.setItem(referencesStoreKey, stored);
    expect(readReferenceDesk()).toEqual([]);
  });

  it('reads back what it saved', () => {
    const kept = readReferenceDesk();
    saveReferenceDesk([
      { ...newReference({ url: 'https://c.example', title: 'C' }, emptyTarget, 1), id: 'r3' },
    ]);
    expect(kept).toEqual([]);
    expect(readReferenceDesk().map((r) => [r.id, r.title])).toEqual([['r3', 'C']]);
  });
});
