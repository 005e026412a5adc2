/// <reference types="node" />
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../testing/testVault';
import { filterBatch, importAccept, safeFileName, type RawFile } from './filter';
import { destinationOf, guessFromPath, placeEntry, unitCodesIn } from './place';
import { importedNoteText, writeEntry } from './write';
import { buildPdf } from '../extract/testing/fixtures';
import { clearExtractionCache, setExtractWorkerFactory } from '../extract';

const file = (path: string, content: string | number = 'x', lastModified = 1_700_000_000_000): RawFile => ({
  path,
  file: new File([typeof content === 'number' ? new Uint8Array(content) : content], path.split('/').pop()!, {
    lastModified,
  }),
});

let t: TestVault | undefined;
afterEach(() => {
  t?.cleanup();
  t = undefined;
});

describe('filtering a batch', () => {
  it('keeps importable files and counts each left-out kind', () => {
    const { entries, skipped } = filterBatch([
      file('Notes/week 1.md'),
      file('Notes/.hidden.md'),
      file('Notes/.lecture.pdf.icloud'),
      file('.git/config.md'),
      file('node_modules/pkg/readme.md'),
      file('Deck.key/Data/slide.png'),
      file('Notes/~$essay.docx'),
      file('Notes/draft.tmp'),
      file('Notes/thumbs.db'),
      file('Notes/song.mp3'),
      file('Notes/README'),
      file('Notes/empty.txt', ''),
      file('Notes/../escape.md'),
      file('Notes/big.pdf', 67_108_865),
      file('Notes/week 1.md'),
    ]);
    expect(entries.map((e) => e.path)).toEqual(['Notes/week 1.md']);
    expect(skipped).toMatchObject({
      hidden: 6,
      cloud: 1,
      packages: 1,
      types: { mp3: 1, 'no extension': 1 },
      empty: 1,
      unsafe: 1,
      big: ['big.pdf'],
      repeats: 1,
    });
  });

  it('keeps 500 of 600 files and counts the rest as over, across additions', () => {
    const raws = Array.from({ length: 600 }, (_, i) => file(`f${i}.md`));
    const first = filterBatch(raws.slice(0, 450));
    const second = filterBatch(raws.slice(450), first.entries);
    expect(first.entries.length + second.entries.length).toBe(500);
    expect(second.skipped.over).toBe(100);
  });

  it('accepts exactly the import kinds', () => {
    expect(importAccept.split(',')).toEqual([
      '.md',
      '.txt',
      '.docx',
      '.pdf',
      '.pptx',
      '.key',
      '.pages',
      '.xlsx',
      '.numbers',
      '.rtf',
      '.csv',
      '.png',
      '.jpg',
      '.jpeg',
      '.heic',
      '.gif',
    ]);
  });

  it.each([
    ['  Lecture: one.PDF ', 'Lecture- one.pdf'],
    ['notes....md', 'notes.md'],
    ['...md', null],
    [`${'é'.repeat(100)}.md`, `${'é'.repeat(60)}.md`],
  ])('makes %j safe as %j', (name, safe) => {
    expect(safeFileName(name)).toBe(safe);
  });
});

describe('placing a file', () => {
  const known = { units: ['COMP1000', 'MATH2001'] };
  const entryOf = (path: string) => filterBatch([file(path)]).entries[0]!;
  const place = (path: string, choice = {}, preset = {}, text: string | null = null) => {
    const p = placeEntry(entryOf(path), known, choice, preset, text);
    return { state: p.state, why: p.why, to: destinationOf(p)?.main ?? null };
  };

  it('finds unit codes standing as words', () => {
    expect(unitCodesIn('comp1000 and 12345, not X12345 or 123456, MATH2001 again math2001')).toEqual([
      'COMP1000',
      '12345',
      'MATH2001',
    ]);
  });

  it.each([
    [
      'COMP1000/Week 3/slides.pdf',
      {},
      {},
      null,
      'unit',
      'from the folder name',
      'COMP1000/Lectures/Week 03/Imported - slides.pdf',
    ],
    [
      'COMP1000/Tutorials/Week 3/sheet.pdf',
      {},
      {},
      null,
      'unit',
      'from the folder name',
      'COMP1000/Tutorials/Week 03/Imported - sheet.pdf',
    ],
    [
      'Uni/COMP1000/Essays/Drafts/essay.docx',
      {},
      {},
      null,
      'unit',
      'from the folder name',
      'COMP1000/Notes/Imported/Essays/Drafts/essay.docx',
    ],
    [
      'Old/comp1000 summary.md',
      {},
      {},
      null,
      'unit',
      'from the file name',
      'COMP1000/Notes/Imported/Old/comp1000 summary.md',
    ],
    ['COMP1000 vs MATH2001.md', {}, {}, null, 'ask', 'names more than one unit', null],
    ['BIOL1010 notes.md', {}, {}, null, 'ask', 'BIOL1010 is not one of your units', null],
    ['misc/thoughts.txt', {}, {}, null, 'ask', 'no unit code in it', null],
    [
      'misc/thoughts.txt',
      {},
      { unit: 'MATH2001' },
      null,
      'unit',
      "added from MATH2001's page",
      'MATH2001/Notes/Imported/misc/thoughts.md',
    ],
    [
      'misc/thoughts.txt',
      {},
      {},
      'About MATH2001 only',
      'unit',
      'from the text',
      'MATH2001/Notes/Imported/misc/thoughts.md',
    ],
    [
      'misc/thoughts.txt',
      { unit: null },
      {},
      null,
      'none',
      'no unit, as you chose',
      'Notes/Imported/misc/thoughts.md',
    ],
    [
      'COMP1000/lab 2.md',
      { unit: 'MATH2001' },
      {},
      null,
      'unit',
      'the unit you chose',
      'MATH2001/Tutorials/Week 02/Imported - lab 2.md',
    ],
    [
      'COMP1000/w14 extra.md',
      {},
      {},
      null,
      'unit',
      'from the folder name',
      'COMP1000/Notes/Imported/w14 extra.md',
    ],
  ])('%s', (path, choice, preset, text, state, why, to) => {
    expect(place(path, choice, preset, text)).toEqual({ state, why, to });
  });

  it('reads week and stream from the file name up', () => {
    expect(guessFromPath('Lectures/Wk.04 Tutorial.md', known)).toMatchObject({ week: 4, stream: 'tutorial' });
    expect(guessFromPath('Topic 12/intro.md', known)).toMatchObject({ week: 12, stream: null });
  });

  it('files codes the student accepted under them', () => {
    const p = placeEntry(entryOf('BIOL1010 notes.md'), { units: known.units, accepted: ['BIOL1010'] });
    expect(destinationOf(p)?.main).toBe('BIOL1010/Notes/Imported/BIOL1010 notes.md');
  });
});

describe('the imported note', () => {
  it('carries its source, unit, week and the Sydney date', () => {
    // 20:00 UTC on 1 March is 2 March in Sydney.
    const text = importedNoteText(
      {
        source: 'C:\\Old  "notes".txt',
        name: 'Old  notes.txt',
        text: '  body \n',
        unit: 'COMP1000',
        week: 3,
      },
      new Date('2026-03-01T20:00:00Z'),
    );
    expect(text).toBe(
      '---\ntags: [note, tavelo, import, comp1000]\nsource: "C:\\\\Old \\"notes\\".txt"\nimported: 2026-03-02\nunit: COMP1000\nweek: 3\n---\n\n# Old notes\n\nbody\n',
    );
  });
});

describe('writing an import', () => {
  const listed = (root: string): string[] => {
    const out: string[] = [];
    const walk = (dir: string) => {
      for (const e of readdirSync(dir, { withFileTypes: true })) {
        const abs = join(dir, e.name);
        if (e.isDirectory()) walk(abs);
        else out.push(relative(root, abs));
      }
    };
    walk(root);
    return out.sort();
  };

  it('copies, writes text notes, and a second run finds everything already there', async () => {
    t = openTestVault();
    const { entries } = filterBatch([
      file('COMP1000/Week 2/plan.txt', 'Plan for week two'),
      file('COMP1000/summary.md', '# Summary\n'),
      file('COMP1000/photo.png', 'PNG'),
    ]);
    const known = { units: ['COMP1000'] };
    const run = () => Promise.all(entries.map((e) => writeEntry(e, placeEntry(e, known))));
    const first = await run();
    expect(first.map((o) => (o.kind === 'failed' ? o.message : o.kind))).toEqual([
      'written',
      'written',
      'written',
    ]);
    expect(listed(t.vault)).toEqual([
      'COMP1000/Lectures/Week 02/Imported - plan.md',
      'COMP1000/Notes/Imported/photo.png',
      'COMP1000/Notes/Imported/summary.md',
    ]);
    const note = readFileSync(join(t.vault, 'COMP1000/Lectures/Week 02/Imported - plan.md'), 'utf8');
    expect(note).toContain('week: 2\n');
    expect(note.endsWith('---\n\n# plan\n\nPlan for week two\n')).toBe(true);
    const second = await run();
    expect(second.map((o) => o.kind)).toEqual(['there', 'there', 'there']);
    expect(listed(t.vault)).toHaveLength(3);
  });

  it('writes the text of a PDF beside its copy, and keeps only the copy of one without text', async () => {
    clearExtractionCache();
    setExtractWorkerFactory(() => {
      throw new Error('no workers in this test');
    });
    try {
      t = openTestVault();
      const pdf = (name: string, pages: (string[] | null)[]) => ({
        path: name,
        file: new File([new Uint8Array(buildPdf(pages))], name, { lastModified: 1_700_000_000_000 }),
      });
      const { entries } = filterBatch([
        pdf('COMP1000 slides.pdf', [['Stacks and queues']]),
        pdf('COMP1000 scan.pdf', [null]),
      ]);
      const [slides, scan] = await Promise.all(
        entries.map((e) => writeEntry(e, placeEntry(e, { units: ['COMP1000'] }))),
      );
      expect(slides).toMatchObject({
        kind: 'written',
        note: 'COMP1000/Notes/Imported/COMP1000 slides.pdf.md',
        noText: false,
      });
      expect(readFileSync(join(t.vault, 'COMP1000/Notes/Imported/COMP1000 slides.pdf.md'), 'utf8')).toContain(
        '# COMP1000 slides\n\nStacks and queues',
      );
      expect(scan).toMatchObject({ kind: 'written', note: null, noText: true });
      expect(listed(t.vault)).toEqual([
        'COMP1000/Notes/Imported/COMP1000 scan.pdf',
        'COMP1000/Notes/Imported/COMP1000 slides.pdf',
        'COMP1000/Notes/Imported/COMP1000 slides.pdf.md',
      ]);
    } finally {
      setExtractWorkerFactory(null);
    }
  });

  it('takes the next name when a different file is there, never replacing it', async () => {
    t = openTestVault();
    t.put('Notes/Imported/a.md', 'mine');
    const { entries } = filterBatch([file('a.md', 'theirs')]);
    const out = await writeEntry(
      entries[0]!,
      placeEntry(entries[0]!, { units: ['COMP1000'] }, { unit: null }),
    );
    expect(out).toMatchObject({ kind: 'written', path: 'Notes/Imported/a-2.md' });
    expect(readFileSync(join(t.vault, 'Notes/Imported/a.md'), 'utf8')).toBe('mine');
  });
});
