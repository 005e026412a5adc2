import { describe, expect, it } from 'vitest';
import { bargeInScore, isBargeIn, sameSpokenWord, spokenWords } from './bargeIn';

const voice = 'Osmosis moves water across the membrane towards the side with more solute.';

describe('spokenWords', () => {
  it('lower-cases, drops accents and punctuation and keeps apostrophes inside words', () => {
    expect(spokenWords("Café, 'don't' — ÉTÉ 42!")).toEqual(['cafe', "don't", 'ete', '42']);
  });
});

describe('sameSpokenWord', () => {
  it.each([
    ['membrane', 'membrane', true],
    ['memb', 'membrane', true], // a prefix of 4 letters of a longer word
    ['mem', 'membrane', false],
    ['water', 'waters', true],
    ['solute', 'salute', true], // one letter apart, 5 or more letters
    ['side', 'sida', false], // one letter apart but too short
    ['towards', 'toward', true],
    ['across', 'acrobat', false],
  ])('%s ~ %s is %s', (a, b, same) => expect(sameSpokenWord(a, b)).toBe(same));
});

describe('barge-in against the voice', () => {
  it.each([
    ['the voice heard back', 'osmosis moves water across the membrane', false],
    ['prefixes and near misses of the voice', 'osmo membr solutes', false],
    ['one foreign word', 'water banana the membrane', false],
    ['two foreign words in a row', 'water banana split membrane', true],
    ['three scattered foreign words', 'banana water apple membrane cherry', true],
    ['one stop word', 'water wait', true],
    ['the persona named', 'Vessa', true],
    ['numbers, short words and fillers are neutral', 'um 42 a uh hmm 7', false],
    ['fillers do not break a run of own words', 'banana um split', true],
  ])('%s', (_, heard, barge) => expect(isBargeIn(bargeInScore(heard, voice))).toBe(barge));

  it('keeps the student part from the first own word', () => {
    expect(bargeInScore('the membrane what about cells', voice)).toEqual({
      mine: 'what about cells',
      own: 3,
      run: 3,
      stop: false,
    });
    expect(bargeInScore('the membrane', voice).mine).toBe('');
  });

  it('counts every word as the student own against no voice text', () => {
    expect(bargeInScore('osmosis moves', '').own).toBe(2);
  });
});
