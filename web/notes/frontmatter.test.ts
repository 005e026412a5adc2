import { describe, expect, it } from 'vitest';

import {
  frontmatterTags,
  hashtags,
  noteTitle,
  quoteFrontmatterValue,
  splitFrontmatter,
  wikiLinks,
} from './frontmatter';

describe('splitFrontmatter', () => {
  it.each([
    ['no block', '# Hi\n\ntext', '', '# Hi\n\ntext'],
    ['a block', '---\ntitle: A\ntags: [x]\n---\n\n\nBody', 'title: A\ntags: [x]', 'Body'],
    ['an empty block', '---\n---\nBody', '', 'Body'],
    ['CRLF line ends', '---\r\ntitle: A\r\n---\r\n\r\nBody\r\n', 'title: A', 'Body\r\n'],
    ['a byte-order mark', '\uFEFF---\ntitle: A\n---\nBody', 'title: A', 'Body'],
    ['a byte-order mark without a block', '\uFEFF# Hi', '', '# Hi'],
    ['a block never closed stays body', '---\ntitle: A\nno end', '', '---\ntitle: A\nno end'],
    ['a block closed at the end of the text', '---\ntitle: A\n---', 'title: A', ''],
    ['a longer rule does not close it', '---\na: 1\n----\nb: 2\n---\nBody', 'a: 1\n----\nb: 2', 'Body'],
    ['a rule that is not the first line', '\n---\na: 1\n---\n', '', '\n---\na: 1\n---\n'],
  ])('%s', (_name, text, frontmatter, body) => {
    expect(splitFrontmatter(text)).toEqual({ frontmatter, body });
  });
});

describe('front-matter tags', () => {
  it.each([
    ['brackets with quoted items', 'tags: ["exam", \'week 3\', , ""unit""]', ['exam', 'week 3', 'unit']],
    ['a hyphen list', 'title: x\ntags:\n  - "one"\n\t-\ttwo  \n- \nauthor: me', ['one', 'two']],
    ['items on the line', 'tags: alpha, beta gamma', ['alpha', 'beta', 'gamma']],
    ['brackets win over a later list', 'tags:\n - a\ntags: [b]', ['b']],
    ['no tags key', 'title: x', []],
    ['an indented key is not the note tags', '  tags: [x]', []],
    ['CRLF', 'tags:\r\n - a\r\n - b\r\n', ['a', 'b']],
  ])('%s', (_name, frontmatter, tags) => {
    expect(frontmatterTags(frontmatter)).toEqual(tags);
  });
});

describe('titles', () => {
  it.each([
    ['front matter wins', 'title: "Cells: a primer"', '# Heading', 'Bio/cells.md', 'Cells: a primer'],
    ['inner quotes stay', `title: "He said 'hi'"`, '', 'a.md', "He said 'hi'"],
    ['an empty title falls through', 'title:  ""', '# Heading', 'a.md', 'Heading'],
    ['first single-hash heading', '', '## Sub\n#NoSpace\n# Real one \n# Later', 'a.md', 'Real one'],
    ['else the file name', '', 'text', 'Bio/Week 03/cells.md', 'cells'],
  ])('%s', (_name, frontmatter, body, path, title) => {
    expect(noteTitle(frontmatter, body, path)).toBe(title);
  });
});

describe('hashtags', () => {
  it.each([
    ['start and after spaces', '#exam and #week-3/lab_1 too', ['exam', 'week-3/lab_1']],
    ['a hash right after a letter is no tag', 'C#major x#y', []],
    ['after / & _ # or a digit', 'a/#x &#y _#z ##w 1#v', []],
    ['after punctuation', '(#one),#two', ['one', 'two']],
    ['must start with an ASCII letter', '#1st #éte #ok', ['ok']],
    ['letters of any script after the first', '#café #aé中', ['café', 'aé中']],
    ['headings are not tags', '# Title\n## Sub', []],
  ])('%s', (_name, body, tags) => {
    expect(hashtags(body)).toEqual(tags);
  });
});

describe('wikiLinks', () => {
  it('finds links and embeds, not empty ones or ones across lines', () => {
    expect(wikiLinks('[[a]] ![[img.png]] [[]] [[b|B]] [[c\nd]] [[e#h]]')).toEqual([
      'a',
      'img.png',
      'b|B',
      'e#h',
    ]);
  });
});

describe('quoteFrontmatterValue', () => {
  it.each([
    ['plain', 'Cells', '"Cells"'],
    ['quotes and backslashes escaped', 'a "b" \\c', '"a \\"b\\" \\\\c"'],
    [
      'a line break cannot forge a key',
      'x\ntags: [evil]\r\ngenerated_by: lumora-ai',
      '"x tags: [evil] generated_by: lumora-ai"',
    ],
    ['nor can a Unicode line or paragraph separator', 'a\u2028b\u2029c\u0085d', '"a b c d"'],
    ['control characters and runs of space', '\t a\u0000\u0007  b ', '"a b"'],
  ])('%s', (_name, value, quoted) => {
    const out = quoteFrontmatterValue(value);
    expect(out).toBe(quoted);
    expect(out).not.toMatch(/[\r\n\u2028\u2029\u0085]/);
  });
});
