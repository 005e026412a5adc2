import { describe, expect, it } from 'vitest';

import { readFrontmatter, setFrontmatterKey } from './frontmatter';
import { sanitiseSegment, sydneyDate, unitFolder, weekFolder } from './naming';

describe('sanitiseSegment', () => {
  it.each([
    ['a slash inside and a trailing space', 'COMP/1234 ', 'COMP-1234'],
    ['reserved characters', 'a:b*c?d"e<f>g|h#i^j[k]l', 'a-b-c-d-e-f-g-h-i-j-k-l'],
    ['a backslash', 'a\\b', 'a-b'],
    ['control characters and runs of space', 'Essay\u0000\t one\n', 'Essay one'],
    ['a run of dots', 'v1...2', 'v1.2'],
    ['leading and trailing dots', '..hidden.', 'hidden'],
    ['a device name', 'aux', '_aux'],
    ['a numbered device name in capitals', 'COM3', '_COM3'],
    ['a device name with more after it', 'auxiliary', 'auxiliary'],
    ['two dots alone', '..', 'Untitled'],
    ['only dots', '.....', 'Untitled'],
    ['nothing', '', 'Untitled'],
    ['null', null, 'Untitled'],
    ['a number', 42, '42'],
  ])('%s', (_label, value, expected) => {
    expect(sanitiseSegment(value)).toBe(expected);
  });

  it('cuts long names to 80 and trims what the cut leaves at the end', () => {
    const name = 'x'.repeat(78) + ' .z';
    expect(name.length).toBe(81);
    expect(sanitiseSegment(name)).toBe('x'.repeat(78));
    expect(sanitiseSegment('y'.repeat(100))).toHaveLength(80);
  });

  it('answers the given fallback', () => {
    expect(sanitiseSegment('///', 'file')).toBe('---');
    expect(sanitiseSegment('..', '')).toBe('');
  });
});

describe('unitFolder', () => {
  it.each([
    [' COMP/1234 ', 'COMP-1234'],
    ['memory', 'memory'],
    ['comp1234', 'comp1234'],
  ])('%j becomes %j', (code, folder) => {
    expect(unitFolder(code)).toBe(folder);
  });

  it.each([
    ['!!!', 'Unknown unit'],
    ['', 'Unknown unit'],
    ['---', 'Unknown unit'],
    ['Memory', '"Memory" is not a unit folder'],
    ['_lumora', '"_lumora" is not a unit folder'],
    ['node_modules', '"node_modules" is not a unit folder'],
  ])('%j fails with %j', (code, message) => {
    expect(() => unitFolder(code)).toThrow(message);
  });
});

describe('weekFolder', () => {
  it.each([
    [7, '07', 'Week 07'],
    ['7', '07', 'Week 07'],
    [' 12 ', '12', 'Week 12'],
    [0, '00', 'Week 00'],
    [99, '99', 'Week 99'],
  ])('%j is week %s', (week, two, dir) => {
    expect(weekFolder(week)).toEqual({ week: two, dir });
  });

  it.each([['7.5'], [7.5], ['-1'], [-1], ['100'], [100], [''], ['  '], [null], ['seven']])(
    '%j is refused',
    (week) => {
      expect(() => weekFolder(week)).toThrow('Week must be a number between 0 and 99');
    },
  );
});

describe('sydneyDate', () => {
  it('dates an instant on the calendar in Sydney', () => {
    expect(sydneyDate(new Date('2024-06-30T20:00:00Z'))).toBe('2024-07-01');
    expect(sydneyDate(new Date('2024-06-30T10:00:00Z'))).toBe('2024-06-30');
  });
});

describe('setFrontmatterKey', () => {
  it.each([
    ['no block and no value leaves the text alone', 'Body\r\n', 'k', null, 'Body\r\n'],
    ['no block gets one', 'Body\n', 'k', 'v', '---\nk: v\n---\n\nBody\n'],
    [
      'an existing key is replaced',
      '---\na: 1\nk:  old\n---\nBody',
      'k',
      '"new"',
      '---\na: 1\nk: "new"\n---\nBody',
    ],
    ['a new key goes last', '---\na: 1\n---\n\nBody', 'k', '2', '---\na: 1\nk: 2\n---\n\nBody'],
    ['a key is removed', '---\na: 1\nk: 2\n---\n\nBody', 'k', null, '---\na: 1\n---\n\nBody'],
    ['removing the only key removes the block', '---\nk: 2\n---\n\nBody', 'k', null, 'Body'],
    ['line ends are normalised', '---\r\na: 1\r\n---\r\nBody\r\n', 'a', '2', '---\na: 2\n---\nBody\n'],
    [
      'a key that only begins the same is another key',
      '---\nkey: 1\n---\n',
      'k',
      '2',
      '---\nkey: 1\nk: 2\n---\n',
    ],
  ])('%s', (_label, text, key, value, expected) => {
    expect(setFrontmatterKey(text, key, value)).toBe(expected);
  });

  it.each([['1abc'], ['a-b'], [''], ['a b']])('refuses the key %j', (key) => {
    expect(() => setFrontmatterKey('x', key, 'v')).toThrow('That is not a frontmatter key');
  });

  it.each([['\n'], ['\r'], ['\u2028']])(
    'refuses a value holding a line break (%j), which could forge a key',
    (nl) => {
      const text = '---\ntitle: "Mine"\n---\n\nBody';
      expect(() => setFrontmatterKey(text, 'title', `"x"${nl}generated_by: lumora-ai`)).toThrow(
        'A frontmatter value has to fit on one line',
      );
    },
  );
});

describe('readFrontmatter', () => {
  it('reads quoted, single-quoted and bare values; the first occurrence wins', () => {
    const text = [
      '---',
      'title: "A \\"quoted\\" C:\\\\path"',
      "term: 'S1'",
      'week:\t7',
      'my-key: x',
      'title: second',
      '  indented: no',
      '---',
      'body',
    ].join('\n');
    expect(readFrontmatter(text)).toEqual({
      title: 'A "quoted" C:\\path',
      term: 'S1',
      week: '7',
      'my-key': 'x',
    });
    expect(readFrontmatter('no block')).toEqual({});
  });
});
