/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';

import { openTestVault, type TestVault } from '../testing/testVault';
import { EMPTY_STATE, parseWorkspaceState, writeWorkspaceState } from './state';
import { createAssignmentWorkspace } from './workspace';

const parse = (state: object) => parseWorkspaceState(JSON.stringify(state));

describe('parseWorkspaceState', () => {
  it.each([
    ['text that is not JSON', 'not json'],
    ['a list', '[]'],
    ['null', 'null'],
    [
      'fields of the wrong type',
      '{"include": [], "labels": "x", "self": 3, "deliverables": {}, "brainstorm": 5}',
    ],
  ])('reads %s as the empty state', (_label, text) => {
    expect(parseWorkspaceState(text)).toEqual(EMPTY_STATE);
  });

  it.each([
    ['a key that climbs out', { include: { '../x.md': true } }, 'include', {}],
    ['an absolute key', { include: { '/etc/passwd': true } }, 'include', {}],
    ['a key with an empty segment', { include: { 'files//a': true } }, 'include', {}],
    ['a key with a backslash', { include: { 'files\\a': true } }, 'include', {}],
    ['a key of 401 characters', { include: { ['a'.repeat(401)]: true } }, 'include', {}],
    ['a value that is not a boolean', { include: { 'files/a.pdf': 'yes' } }, 'include', {}],
    ['a safe key', { include: { 'files/a.pdf': false } }, 'include', { 'files/a.pdf': false }],
    ['a label of 41 characters', { labels: { 'files/a': 'x'.repeat(41) } }, 'labels', {}],
    [
      'a label with a line break',
      { labels: { 'files/a': 'My\ndraft' } },
      'labels',
      { 'files/a': 'My draft' },
    ],
    ['a self mark with a bad id', { self: { 'has space': 3 } }, 'self', {}],
    ['self marks', { self: { c1: 3.5, 'a:b.c-d_e': null, c2: 'x' } }, 'self', { c1: 3.5, 'a:b.c-d_e': null }],
    ['a file target outside', { markTarget: { kind: 'file', rel: '../x' } }, 'markTarget', null],
    [
      'a file target',
      { markTarget: { kind: 'file', rel: 'files/a.docx' } },
      'markTarget',
      { kind: 'file', rel: 'files/a.docx' },
    ],
    ['the draft target', { markTarget: { kind: 'draft', rel: 'x' } }, 'markTarget', { kind: 'draft' }],
    ['a submission over two lines', { submission: 'a\nb' }, 'submission', 'a b'],
    ['a brainstorm with controls', { brainstorm: 'a\u0001b\tc\nd' }, 'brainstorm', 'a b\tc\nd'],
  ])('%s', (_label, state, field, expected) => {
    expect(parse(state)[field as keyof typeof EMPTY_STATE]).toEqual(expected);
  });

  it('cuts a long brainstorm to 60 000 characters', () => {
    expect(parse({ brainstorm: 'x'.repeat(70_000) }).brainstorm).toHaveLength(60_000);
  });

  it('keeps the lists in their shape and size', () => {
    const state = parse({
      deliverables: [
        { id: 'd1', text: 'Essay', done: 'true', source: 'ai' },
        { id: 2, text: 'dropped' },
        ...Array.from({ length: 60 }, (_, i) => ({ id: `x${i}`, text: 't', done: true, source: 'other' })),
      ],
      outline: [
        { id: 'o1', title: 'Intro', target: 250.6 },
        { id: 'o2', title: 'Body', target: 1e9 },
        { id: 'o3', title: 'End', target: 'lots' },
        { id: 'o4', title: 'Neg', target: -5 },
      ],
      tasks: [
        { id: 't1', text: 'Read', due: '2025-3-4', done: true },
        { id: 't2', text: 'Write', due: '2025-03-04' },
      ],
    });
    expect(state.deliverables).toHaveLength(50);
    expect(state.deliverables[0]).toEqual({ id: 'd1', text: 'Essay', done: false, source: 'ai' });
    expect(state.deliverables[1]).toEqual({ id: 'x0', text: 't', done: true, source: 'manual' });
    expect(state.outline.map((o) => o.target)).toEqual([251, 100_000, 0, 0]);
    expect(state.tasks).toEqual([
      { id: 't1', text: 'Read', due: '', done: true },
      { id: 't2', text: 'Write', due: '2025-03-04', done: false },
    ]);
  });
});

describe('writeWorkspaceState', () => {
  let t: TestVault;
  afterEach(() => t?.cleanup());

  it('writes only what reads back valid, pretty and whole', async () => {
    t = openTestVault();
    const ws = await createAssignmentWorkspace('COMP1234', 'Essay', {});
    const result = await writeWorkspaceState(ws.dir, {
      include: { 'files/a.pdf': true, '../../x': true },
      extra: 'dropped',
      submission: 'Turnitin',
    });
    expect(result).toEqual({ path: `${ws.dir}/_workspace.json` });
    const text = readFileSync(join(t.vault, result.path), 'utf8');
    expect(text.endsWith('}\n')).toBe(true);
    expect(JSON.parse(text)).toEqual({
      v: 1,
      ...EMPTY_STATE,
      include: { 'files/a.pdf': true },
      submission: 'Turnitin',
    });
    expect(text).toContain('\n  "include": {\n    "files/a.pdf": true\n  },\n');
  });
});
