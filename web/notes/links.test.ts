import { describe, expect, it } from 'vitest';

import { buildLinkGraph, createLinkResolver } from './links';

// Walk order matters for ties, so the list is in the order a walk would give.
const paths = [
  'Week 3.md',
  'Inbox.md',
  'COMP1234/_unit.md',
  'COMP1234/Lectures/Week 03/notes.md',
  'COMP1234/Lectures/Week 03/Week 3.md',
  'COMP1234/Lectures/Week 03/Cells.md',
  'BIOL2000/Topic/Cells.md',
  'BIOL2000/Notes/Cells.md',
  'BIOL2000/Notes/Deep/Topic/Mitosis.md',
  'Notes/Topic/Mitosis.md',
  'Essay.md',
  'Drafts/essay.MD.md',
];
const resolve = createLinkResolver(paths);
const from = 'COMP1234/Lectures/Week 03/notes.md';

describe('link resolution', () => {
  it.each([
    ['the same folder first', from, 'Week 3', 'COMP1234/Lectures/Week 03/Week 3.md'],
    ['then from the root', 'BIOL2000/Notes/Cells.md', 'Week 3', 'Week 3.md'],
    ['root path with any case and .md', 'BIOL2000/Notes/Cells.md', 'inbox.MD', 'Inbox.md'],
    ['a leading slash means the root', from, '/Week 3', 'Week 3.md'],
    ['".." climbs from the note', from, '../../_unit', 'COMP1234/_unit.md'],
    ['"\\" reads as "/"', 'Essay.md', 'COMP1234\\_unit', 'COMP1234/_unit.md'],
    ['alias is ignored', from, 'Week 3|the third week', 'COMP1234/Lectures/Week 03/Week 3.md'],
    ['heading is ignored', 'Essay.md', 'Week 3#Plan|plan', 'Week 3.md'],
    ['a "/name" suffix: the shortest path', 'Essay.md', 'Topic/Mitosis', 'Notes/Topic/Mitosis.md'],
    ['a "/name" suffix: a tie goes to walk order', 'Essay.md', 'cells', 'BIOL2000/Topic/Cells.md'],
    ['a file name anywhere: shortest', 'Essay.md', 'Elsewhere/Mitosis', 'Notes/Topic/Mitosis.md'],
    ['a file name anywhere: tie in walk order', 'Week 3.md', 'x/Cells', 'BIOL2000/Topic/Cells.md'],
    ['a longer suffix names the folder', 'Essay.md', 'Notes/Cells', 'BIOL2000/Notes/Cells.md'],
    ['only one .md is taken off', 'Essay.md', 'essay.md.md', 'Drafts/essay.MD.md'],
    ['nothing matches', from, 'Nowhere', null],
    ['spaces only is the note itself', from, '   ', from],
    ['a heading only is the note itself', from, '#Plan', from],
  ])('%s', (_name, source, raw, target) => {
    expect(resolve(source, raw)).toBe(target);
  });
});

describe('links and backlinks', () => {
  const graph = buildLinkGraph([
    {
      path: 'a.md',
      text: 'intro\nsee [[b|B]] here\nand [[b]] again, and [[ b ]]\n[[ ]] [[a]] [[missing]]',
      rawLinks: ['b|B', 'b', ' b ', ' ', 'a', 'missing'],
    },
    { path: 'b.md', text: `${'x'.repeat(300)} [[a]]`, rawLinks: ['a'] },
    { path: 'c.md', text: 'two: [[b]] and ![[b]]', rawLinks: ['b', 'b'] },
  ]);

  it('maps every raw text to its target or null', () => {
    expect([...graph.links.get('a.md')!]).toEqual([
      ['b|B', 'b.md'],
      ['b', 'b.md'],
      [' b ', 'b.md'],
      [' ', 'a.md'],
      ['a', 'a.md'],
      ['missing', null],
    ]);
  });

  it('records one backlink per source and target, with the first link line as context', () => {
    expect([...graph.backlinks.get('b.md')!]).toEqual([
      ['a.md', 'see [[b|B]] here'],
      ['c.md', 'two: [[b]] and ![[b]]'],
    ]);
  });

  it('never records a link to itself, and cuts the context at 220 characters', () => {
    expect(graph.backlinks.has('a.md')).toBe(true);
    expect([...graph.backlinks.get('a.md')!.keys()]).toEqual(['b.md']);
    expect(graph.backlinks.get('a.md')!.get('b.md')).toBe('x'.repeat(220));
  });
});
