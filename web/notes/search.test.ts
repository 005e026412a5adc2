import { describe, expect, it } from 'vitest';

import { plainText, searchIndex, snippet } from './search';

const note = (path: string, title: string, text: string, mtime = 0) => ({ path, title, text, mtime });

describe('searchIndex', () => {
  const notes = [
    note('Bio/cells.md', 'Cells', 'mitosis mitosis and meiosis', 10),
    note('Bio/mitosis.md', 'Division', 'cells split', 20),
    note('Chem/acids.md', 'Acids', 'mitosis '.repeat(15), 30),
    note('Old/cells-old.md', 'Cells', 'mitosis mitosis and meiosis', 5),
  ];

  it('ignores queries under two characters', () => {
    expect(searchIndex(notes, ' m ')).toEqual([]);
  });

  it('needs every word in the text, title or path, and scores title, path and capped counts', () => {
    const hits = searchIndex(notes, 'Cells  MITOSIS');
    // cells.md: cells 10 (title) + 4 (path) + 0 ; mitosis 0 + 0 + 2 → 16
    // mitosis.md: cells 0 + 0 + 1 ; mitosis 0 + 4 + 0 → 5
    // acids.md has no "cells" anywhere.
    expect(hits.map((h) => [h.path, h.score])).toEqual([
      ['Bio/cells.md', 16],
      ['Old/cells-old.md', 16],
      ['Bio/mitosis.md', 5],
    ]);
  });

  it('caps the count per word at ten, counts without overlap, and breaks ties by newest', () => {
    const hits = searchIndex(
      [
        note('a.md', 'A', 'aaaa', 1),
        note('b.md', 'B', 'mitosis '.repeat(15), 2),
        note('c.md', 'C', 'mitosis', 3),
      ],
      'aa',
    );
    expect(hits.map((h) => [h.path, h.score])).toEqual([['a.md', 2]]);
    const capped = searchIndex(notes, 'mitosis');
    expect(capped[0]).toMatchObject({ path: 'Chem/acids.md', score: 10 });
  });

  it('keeps to the limit', () => {
    expect(searchIndex(notes, 'mitosis', 2).map((h) => h.path)).toEqual(['Chem/acids.md', 'Bio/mitosis.md']);
  });
});

describe('snippet', () => {
  const words = (n: number, from = 0) => Array.from({ length: n }, (_, i) => `w${from + i}`).join(' ');

  it.each([
    ['empty text', '', ['x'], ''],
    ['short text holds all', 'alpha beta gamma', ['beta'], 'alpha beta gamma'],
    ['no word found starts at the top', 'alpha beta', ['zeta'], 'alpha beta'],
  ])('%s', (_name, plain, ws, out) => {
    expect(snippet(plain, ws)).toBe(out);
  });

  it('starts on a word boundary about 60 characters before the hit and ends on one', () => {
    const plain = `${words(40)} TARGET ${words(60, 40)}`;
    const out = snippet(plain, ['target']);
    expect(out.startsWith('…')).toBe(true);
    expect(out.endsWith('…')).toBe(true);
    const body = out.slice(1, -1);
    expect(plain.includes(body)).toBe(true);
    const start = plain.indexOf(body);
    expect(plain[start - 1]).toBe(' ');
    expect(plain.indexOf('TARGET') - start).toBeLessThanOrEqual(60);
    expect(plain[start + body.length]).toBe(' ');
    expect(body.length).toBeLessThanOrEqual(200);
  });

  it('keeps a word cut at the start when no space lies before the hit', () => {
    const plain = 'x'.repeat(100) + 'hit' + ' tail';
    expect(snippet(plain, ['hit'])).toBe('…' + 'x'.repeat(60) + 'hit tail');
  });
});

describe('plainText', () => {
  it('drops front matter, markup, rules and a repeated title', () => {
    const text = [
      '---',
      'title: Cells',
      '---',
      '---',
      'second: block',
      '---',
      '# Cells',
      '',
      '<!-- hidden',
      'comment -->',
      '> quoted **bold** and _soft_ and `code`',
      '- [ ] task with [[Target|alias]] and [[Plain]]',
      '2) numbered [link](http://x) ![img](a.png)',
      '---',
      '* * *',
      '| a | b |',
      '|:--|--:|',
      '| | c |',
      'snake_case_name stays, 2 * 3 * 4 too',
    ].join('\n');
    expect(plainText(text, 'cells')).toBe(
      'quoted bold and soft and code task with alias and Plain numbered link img a b c snake_case_name stays, 2 * 3 * 4 too',
    );
  });

  it('keeps a first line that is not the title', () => {
    expect(plainText('# Intro\nbody', 'Cells')).toBe('Intro body');
  });
});
