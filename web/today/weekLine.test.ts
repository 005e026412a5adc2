import { describe, expect, it } from 'vitest';
import type { ModuleTree } from '../study/materials/materials';
import { weekSlidesState, weekStatusLine } from './weekLine';

type Item = ModuleTree['modules'][number]['items'][number];
const item = (type: string, kind: string, fileIds: string[]) => ({ type, kind, fileIds }) as unknown as Item;
const tree = {
  modules: [
    { week: 3, name: 'Week 3', items: [item('File', 'Lectures', ['31']), item('File', 'Tutorials', ['32'])] },
    { week: 4, name: 'Week 4', items: [item('File', 'Lectures', ['41']), item('Page', 'Lectures', ['42'])] },
    { week: 5, name: 'Week 5', items: [item('File', 'Materials', ['51'])] },
  ],
} as unknown as ModuleTree;

describe("a class's week line", () => {
  it.each([
    [
      { week: 3, stream: 'lecture', slides: 'here', notesStarted: true },
      'Week 3 slides ready, notes started',
    ],
    [
      { week: 3, stream: 'tutorial', slides: 'canvas', notesStarted: false },
      'Week 3 questions on Canvas only, no notes yet',
    ],
    [
      { week: 5, stream: 'lecture', slides: 'none', notesStarted: false },
      'No Week 5 slides on Canvas yet, no notes yet',
    ],
    [{ week: 6, stream: 'tutorial', slides: null, notesStarted: true }, 'Week 6: notes started'],
  ] as const)('%j reads "%s"', (input, text) => {
    expect(weekStatusLine(input)).toBe(text);
  });

  it.each([
    ['lecture', 3, ['31'], 'here'],
    // Downloaded under another week's folder: the test is by file id.
    ['lecture', 4, ['41'], 'here'],
    ['tutorial', 3, ['31'], 'canvas'],
    ['lecture', 5, [], 'none'],
    ['lecture', 9, ['31'], 'none'],
  ] as const)('%s of week %i with %j downloaded is %s', (stream, week, downloaded, state) => {
    expect(weekSlidesState(tree, stream, week, new Set(downloaded))).toBe(state);
  });

  it('a unit without modules gives no answer', () => {
    expect(weekSlidesState({ modules: [] }, 'lecture', 3, new Set())).toBeNull();
  });
});
