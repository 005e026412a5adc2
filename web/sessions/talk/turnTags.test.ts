import { describe, expect, it } from 'vitest';
import { parseTurnTags, stripTurnTags } from './turnTags';

const reply = [
  'Partly right. You named the enzyme but not what it breaks down.',
  'VERDICT: partly',
  'CARD: What does amylase break down? || Starch into sugars.',
].join('\n');

describe('turn tags', () => {
  it('reads the verdict and the card off the final reply and speaks neither', () => {
    expect(parseTurnTags(reply)).toEqual({
      spoken: 'Partly right. You named the enzyme but not what it breaks down.',
      verdict: 'partly',
      card: { front: 'What does amylase break down?', back: 'Starch into sugars.' },
    });
  });

  it.each([
    ['a whole tag line', reply, 'Partly right. You named the enzyme but not what it breaks down.'],
    ['a last line that may become a tag', 'Good.\nVER', 'Good.'],
    ['a last tag line still being written', 'Good.\n  card: What', 'Good.'],
    ['a last line that is not a tag', 'Good.\nVery well', 'Good.\nVery well'],
    ['a tag word inside a sentence', 'The VERDICT: is yours', 'The VERDICT: is yours'],
  ])('streamed: %s', (_, text, shown) => expect(stripTurnTags(text)).toBe(shown));

  it('takes the last verdict and card when there are several', () => {
    const t = parseTurnTags('Hm.\nverdict: RIGHT\nVERDICT: wrong\ncard: a || b\nCARD: c || d');
    expect([t.verdict, t.card, t.spoken]).toEqual(['wrong', { front: 'c', back: 'd' }, 'Hm.']);
  });
});
