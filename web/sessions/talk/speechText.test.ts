import { describe, expect, it } from 'vitest';
import {
  SpeechFeeder,
  lastSentenceEnd,
  markdownToSpeech,
  speechChunk,
  speechTextOf,
  trimUnfinishedMarkdown,
} from './speechText';

describe('markdownToSpeech', () => {
  it.each([
    ['code blocks go', 'Look:\n```js\nx = 1\n```\ndone', 'Look: done'],
    ['table rows go', 'Here.\n| a | b |\n|---|---|\nAfter.', 'Here. After.'],
    ['images go', 'See ![chart](a.png) here', 'See here'],
    [
      'wiki links say the alias or the target',
      '[[Osmosis]] and [[Cell wall|the wall]]',
      'Osmosis and the wall',
    ],
    ['links say their label', 'Read [the notes](https://x.y/z).', 'Read the notes.'],
    [
      'list markers and emphasis go',
      '# Title\n- **one**\n2. _two_\n> quote `code`',
      'Title one two quote code',
    ],
  ])('%s', (_, text, spoken) => expect(markdownToSpeech(text)).toBe(spoken));
});

describe('trimUnfinishedMarkdown', () => {
  it.each([
    ['an open code block', 'Before. ```py\nx =', 'Before. '],
    ['a table row being written', 'Before.\n| a | b', 'Before.'],
    ['a link label still open', 'See [the no', 'See '],
    ['a link address still open', 'See [the notes](https://x', 'See '],
    ['a finished link stays', 'See [the notes](x) now', 'See [the notes](x) now'],
  ])('%s', (_, text, out) => expect(trimUnfinishedMarkdown(text)).toBe(out));

  it('is applied only while the answer streams', () => {
    expect(speechTextOf('See [the no', false)).toBe('See');
    expect(speechTextOf('See [the no', true)).toBe('See [the no');
  });
});

describe('lastSentenceEnd', () => {
  it.each([
    ['Dr. Smith arrived.', true, 18],
    ['Dr. Smith arrived. And', false, 18],
    ['It ended at 5 p.m. Then we left', false, 18],
    ['It ended at 5 p.m. then we left', false, 0],
    ['Wait... and then', false, 0],
    ['Wait... And then', false, 7],
    ['J. Smith came', false, 0],
    ['Really?! no', false, 8],
    ['He said "Go." Then', false, 13],
    ['An end.', false, 0],
    ['An end.', true, 7],
  ])('%j (complete %s) ends at %i', (text, complete, end) =>
    expect(lastSentenceEnd(text, complete)).toBe(end),
  );
});

describe('speechChunk', () => {
  it('holds back an unfinished sentence while streaming', () => {
    expect(speechChunk('First one. Second', false)).toBe('First one.');
    expect(speechChunk('First one. Second', true)).toBe('First one. Second');
  });

  it('speaks a long answer up to a sentence end within 700 characters, then points to the screen', () => {
    const sentence = 'This sentence has exactly fifty characters in it. ';
    const text = sentence.repeat(20);
    const chunk = speechChunk(text, true);
    expect(chunk.endsWith('in it. The rest is on screen.')).toBe(true);
    expect(chunk.length).toBeLessThanOrEqual(700 + ' The rest is on screen.'.length);
    expect(chunk.split('fifty').length - 1).toBe(14);
  });

  it('speaks nothing of a code block or a table', () => {
    expect(speechChunk('```\ncode\n```', true)).toBe('');
    expect(speechChunk('| a | b |\n| 1 | 2 |', true)).toBe('');
  });
});

describe('SpeechFeeder', () => {
  it('pushes only the growth and ends once', () => {
    const pushed: string[] = [];
    let ends = 0;
    const feeder = new SpeechFeeder({ push: (t) => pushed.push(t), end: () => ends++ });
    expect(feeder.update('One. Tw', false)).toBe('One.');
    feeder.update('One. Two. Thr', false);
    feeder.update('One. Two. Three.', true);
    feeder.update('One. Two. Three.', true);
    feeder.close();
    expect(pushed).toEqual(['One.', ' Two.', ' Three.']);
    expect(ends).toBe(1);
  });
});
