import { describe, expect, test } from 'vitest';
import type { PanelView } from '../panel/SidePanel';
import {
  panelAfterRailOpens,
  panelMaxWidth,
  panelWidthFor,
  railAfterPanelOpens,
  railWidth,
  shownView,
  viewAfterLeavingProject,
  viewAfterNewChat,
} from './layout';
import { isFindKey, resultAfterKey, searchStatus } from './search';

const artifact: PanelView = { kind: 'artifact', id: 'a1' };
const doc: PanelView = { kind: 'doc' };
const project: PanelView = { kind: 'project' };
const file: PanelView = { kind: 'file', name: 'Brief.pdf', path: 'P/Brief.pdf' };

describe('the page layout', () => {
  test('the rail is 260 open and 56 closed; the panel keeps 380 for the conversation, never under 340', () => {
    expect([railWidth(true), railWidth(false)]).toEqual([260, 56]);
    expect(panelMaxWidth(1600, true)).toBe(960);
    expect(panelMaxWidth(1600, false)).toBe(1164);
    expect(panelMaxWidth(900, true)).toBe(340);
    expect(panelWidthFor(460, 1600, true)).toBe(460);
    expect(panelWidthFor(1200, 1400, true)).toBe(760);
    expect(panelWidthFor(460, 900, true)).toBe(340);
  });

  test.each([
    [1179, false, false],
    [1180, true, true],
  ])('at %d px the rail stays beside the panel: %s, the panel beside the rail: %s', (w, rail, panel) => {
    expect(railAfterPanelOpens(true, w)).toBe(rail);
    expect(panelAfterRailOpens(true, w)).toBe(panel);
  });
});

describe('which panel view shows', () => {
  test.each([
    {
      name: 'an artifact closes outside a project',
      view: artifact,
      inProject: false,
      width: 1600,
      want: null,
    },
    { name: 'a document goes back to the overview', view: doc, inProject: true, width: 1600, want: project },
    { name: 'on a narrow page nothing opens', view: artifact, inProject: true, width: 1000, want: null },
    { name: 'a file view stays', view: file, inProject: true, width: 1000, want: file },
  ])('starting another chat: $name', ({ view, inProject, width, want }) => {
    expect(viewAfterNewChat(view, inProject, width)).toEqual(want);
  });

  test('leaving the project closes its overview and files only', () => {
    expect([project, file, artifact, doc, null].map(viewAfterLeavingProject)).toEqual([
      null,
      null,
      artifact,
      doc,
      null,
    ]);
  });

  test('a view whose artifact or document is gone shows nothing', () => {
    const has = { artifact: (id: string) => id === 'a1', doc: false, project: true };
    expect(shownView(artifact, has)).toBe(artifact);
    expect(shownView({ kind: 'artifact', id: 'a2' }, has)).toBeNull();
    expect(shownView(doc, has)).toBeNull();
    expect(shownView(file, { ...has, project: false })).toBeNull();
  });
});

describe('the search keys and status', () => {
  test.each([
    [-1, 3, 'ArrowDown', 0],
    [-1, 3, 'ArrowUp', 2],
    [2, 3, 'ArrowDown', 0],
    [0, 3, 'ArrowUp', 2],
    [1, 3, 'Enter', null],
    [-1, 0, 'ArrowDown', null],
  ])('from %d of %d, %s goes to %j', (index, count, key, want) => {
    expect(resultAfterKey(index, count, key)).toBe(want);
  });

  test('the status counts matches', () => {
    expect([0, 1, 4].map(searchStatus)).toEqual([
      'No chat or project matches that search.',
      '1 match',
      '4 matches',
    ]);
  });

  test('Cmd+F and Ctrl+F find; F alone or with Alt does not', () => {
    const key = (o: Partial<Parameters<typeof isFindKey>[0]>) =>
      isFindKey({ key: 'f', metaKey: false, ctrlKey: false, altKey: false, ...o });
    expect([
      key({ metaKey: true }),
      key({ ctrlKey: true }),
      key({}),
      key({ ctrlKey: true, altKey: true }),
    ]).toEqual([true, true, false, false]);
  });
});
