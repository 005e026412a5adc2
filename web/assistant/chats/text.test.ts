import { describe, expect, it } from 'vitest';

import { chatTitle, cutAtPoint, markdownToPlain, safeName, sentencesOf, similarity, slugify } from './text';

const ask = (text: string) => chatTitle([{ role: 'user', text }]);

describe('chat titles', () => {
  it.each([
    ['Hey! Can you explain the Krebs cycle?', 'Explain the Krebs cycle'],
    ['hi, what is a p-value? I keep forgetting.', 'A p-value?'],
    ['**Please** summarise week 3', 'Summarise week 3'],
    ['   ', 'Untitled chat'],
    ['hello!!!', 'Untitled chat'],
    ['x'.repeat(100), 'X' + 'x'.repeat(68) + '…'],
  ])('%j gives %j', (question, title) => expect(ask(question)).toBe(title));

  it('takes the first student turn with text', () => {
    expect(
      chatTitle([
        { role: 'assistant', text: 'Hello there' },
        { role: 'user', text: '' },
        { role: 'user', text: 'How do I cite a podcast?' },
      ]),
    ).toBe('Cite a podcast');
  });
});

describe('markdown to plain text', () => {
  it.each([
    ['## Heading\n- item one\n2) item two\n> quoted', 'Heading item one item two quoted'],
    ['See [the notes](https://x.y) and ![pic](a.png)', 'See the notes and pic'],
    ['[[Week 3|the third week]] and [[Week 4]]', 'the third week and Week 4'],
    ['Run `npm ci`:\n```\nsecret code\n```\ndone', 'Run npm ci: done'],
    ['**bold** and *soft* and _under_, snake_case_name', 'bold and soft and under, snake_case_name'],
  ])('%j', (md, plain) => expect(markdownToPlain(md)).toBe(plain));
});

describe('slugs and safe names', () => {
  it.each([
    ['Café Résumé: Week 3!', 48, 'cafe-resume-week-3'],
    ['   ', 48, 'untitled'],
    ['a'.repeat(10) + ' ' + 'b'.repeat(10), 12, 'aaaaaaaaaa-b'],
    ['abc def', 4, 'abc'],
  ])('slugify(%j, %i) is %j', (text, limit, slug) => expect(slugify(text, limit)).toBe(slug));

  it.each([
    ['Week 7: Bonds / Yields?', 'Week 7- Bonds - Yields-'],
    ['..hidden...name..', 'hidden.name'],
    ['', 'Untitled'],
    ['a\u0000b#c[d]', 'a b-c-d-'],
  ])('safeName(%j) is %j', (text, name) => expect(safeName(text)).toBe(name));
});

describe('sentences, points and similarity', () => {
  it('splits after sentence marks but not inside a decimal', () => {
    expect(sentencesOf('It costs 3. 5 dollars? No! It is 4.5 now. Done')).toEqual([
      'It costs 3. 5 dollars?',
      'No!',
      'It is 4.5 now.',
      'Done',
    ]);
  });

  it('cuts back to a space beyond 60% of the limit', () => {
    expect(cutAtPoint('aaaa bbbb cccc', 12)).toBe('aaaa bbbb…');
    expect(cutAtPoint('aaaaaaaaaaaaaaaa', 10)).toBe('aaaaaaaaa…');
    expect(cutAtPoint('short', 10)).toBe('short');
  });

  it('compares content words over the smaller set', () => {
    expect(similarity('The essay is due Friday', 'essay due friday week')).toBe(1);
    expect(similarity('the a an', 'essay')).toBe(0);
    expect(similarity('bonds yields coupons', 'bonds equity shares')).toBeCloseTo(1 / 3);
  });
});
