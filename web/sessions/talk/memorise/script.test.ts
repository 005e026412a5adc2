import { describe, expect, it } from 'vitest';
import { lineHint, scriptLines } from './script';

const texts = (text: string) => scriptLines(text).map((l) => l.text);

describe('a script in lines', () => {
  it.each([
    ['Dr. Smith came. He sat down!', ['Dr. Smith came.', 'He sat down!']],
    ['Apples, pears etc. and so on. Next.', ['Apples, pears etc. and so on.', 'Next.']],
    ['We met Jones et al. Then we left.', ['We met Jones et al.', 'Then we left.']],
    ['The U.S. is big; it is.', ['The U.S. is big;', 'it is.']],
    ['“Go now.” She went.', ['“Go now.”', 'She went.']],
    ['First line\n\n— \nSecond line', ['First line', 'Second line']],
  ])('%j', (text, lines) => {
    expect(texts(text)).toEqual(lines);
  });

  it('numbers its lines and keeps their spoken words', () => {
    expect(scriptLines('One two. Three!')).toEqual([
      { id: 'l0', text: 'One two.', words: ['one', 'two'] },
      { id: 'l1', text: 'Three!', words: ['three'] },
    ]);
  });

  it('cuts a long sentence at the comma nearest its middle, and a long clause nearest the middle', () => {
    const words = (n: number, w: string) => Array.from({ length: n }, () => w).join(' ');
    expect(texts(`${words(13, 'alpha')}, ${words(17, 'beta')}`)).toEqual([
      `${words(13, 'alpha')},`,
      words(17, 'beta'),
    ]);
    const forty = texts(`${words(19, 'alpha')}, ${words(21, 'beta')}`);
    expect(forty.some((l) => l.endsWith('alpha,'))).toBe(true);
    expect(forty.every((l) => !l.includes('alpha') || !l.includes('beta'))).toBe(true);
    const plain = texts(words(30, 'gamma'));
    expect(plain.map((l) => l.split(' ').length)).toEqual([15, 15]);
  });

  it.each([
    [0, 'The cell’s wall, re-made.'],
    [1, 'T__ c____ w___ r_ m___'],
    [2, 'The _____ ____ __ ____'],
    [3, ''],
  ] as const)('cue %i shows %j', (cue, hint) => {
    expect(lineHint({ text: 'The cell’s wall, re-made.' }, cue)).toBe(hint);
  });
});
