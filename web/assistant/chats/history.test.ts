import { describe, expect, it } from 'vitest';
import type { ChatSummary } from './chats';
import { chatGroups, projectFolderText, relativeDay, relativeTime, searchChats } from './history';
import type { Project } from './projects';

const chat = (id: string, updated: string, more: Partial<ChatSummary> = {}): ChatSummary => ({
  id,
  path: `Chats/${id}.md`,
  title: id,
  units: [],
  created: updated,
  updated,
  turns: 2,
  preview: '',
  project: null,
  projectFolder: null,
  pinned: false,
  named: false,
  ...more,
});
const project = (id: string, name: string, more: Partial<Project> = {}): Project => ({
  id,
  name,
  description: '',
  instructions: '',
  folder: `Projects/${name}`,
  source: 'new',
  unit: null,
  assessmentId: null,
  created: '2026-03-01T00:00:00Z',
  updated: '2026-03-01T00:00:00Z',
  ...more,
});

describe('chatGroups', () => {
  const projects = [project('p-essay', 'Essay'), project('p-blank', '')];
  const shape = (chats: ChatSummary[]) =>
    chatGroups(chats, projects).map((g) => [g.key, g.label, g.chats.map((c) => c.id)]);

  it.each([
    {
      name: 'pinned first, then groups by their newest chat',
      chats: [
        chat('a', '2026-03-01T10:00:00Z', { project: 'p-essay' }),
        chat('b', '2026-03-05T10:00:00Z'),
        chat('c', '2026-03-02T10:00:00Z', { project: 'p-essay', pinned: true }),
        chat('d', '2026-03-04T10:00:00Z', { project: 'p-essay' }),
      ],
      groups: [
        ['pinned', 'Pinned', ['c']],
        ['loose', 'Not in a project', ['b']],
        ['p-essay', 'Essay', ['a', 'd']],
      ],
    },
    {
      name: 'all pinned form only the Pinned group',
      chats: [
        chat('a', '2026-03-01T00:00:00Z', { pinned: true }),
        chat('b', '2026-03-02T00:00:00Z', { pinned: true }),
      ],
      groups: [['pinned', 'Pinned', ['a', 'b']]],
    },
    {
      name: 'a chat of a deleted project is not in a project',
      chats: [chat('a', '2026-03-01T00:00:00Z', { project: 'p-gone' }), chat('b', '2026-03-02T00:00:00Z')],
      groups: [['loose', 'Not in a project', ['a', 'b']]],
    },
    {
      name: 'a project without a name reads Project',
      chats: [chat('a', '2026-03-01T00:00:00Z', { project: 'p-blank' })],
      groups: [['p-blank', 'Project', ['a']]],
    },
  ])('$name', ({ chats, groups }) => {
    expect(shape(chats)).toEqual(groups);
  });
});

describe('searchChats', () => {
  const now = new Date(2026, 2, 10, 12);
  const chats = [
    chat('bond', '2026-03-10T01:00:00Z', {
      title: 'Bond terms',
      units: ['FINC2011'],
      preview: 'What is a coupon?',
    }),
    chat('cells', '2026-03-09T01:00:00Z', {
      title: 'Cell division',
      preview: 'Explain mitosis',
      project: 'p-bio',
    }),
  ];
  const projects = [
    project('p-bio', 'Biology revision', { description: 'Cells and mitosis', unit: 'BIOL1007' }),
  ];
  const ids = (query: string) => searchChats(chats, projects, query, now).map((r) => r.id);

  it.each([
    ['a', []],
    ['   ', []],
    ['bond', ['chat:bond']],
    ['  BOND   coupon ', ['chat:bond']],
    ['bond mitosis', []],
    ['finc2011', ['chat:bond']],
    ['mitosis', ['chat:cells', 'project:p-bio']],
    ['biol1007', ['project:p-bio']],
  ])('%j finds %j', (query, found) => {
    expect(ids(query)).toEqual(found);
  });

  it('names the chat project and the day', () => {
    const [hit] = searchChats(chats, projects, 'cell', now);
    expect(hit).toMatchObject({ kind: 'chat', project: 'Biology revision', when: 'Yesterday' });
  });

  it('answers at most 8 chats and 3 projects', () => {
    const many = Array.from({ length: 12 }, (_, i) =>
      chat(`c${i}`, '2026-03-01T00:00:00Z', { title: 'exam' }),
    );
    const ps = Array.from({ length: 5 }, (_, i) => project(`p-${i}`, 'exam'));
    const found = searchChats(many, ps, 'exam', now);
    expect(found.filter((r) => r.kind === 'chat')).toHaveLength(8);
    expect(found.filter((r) => r.kind === 'project')).toHaveLength(3);
  });
});

describe('relative times', () => {
  const now = new Date(2026, 2, 10, 9, 0);
  const at = (...parts: [number, number, number, number?]) =>
    new Date(2026, parts[0], parts[1], parts[2], parts[3] ?? 0).toISOString();

  it.each([
    [at(2, 10, 8), 'Today'],
    [at(2, 11, 8), 'Today'],
    [at(2, 9, 21), 'Yesterday'],
    [at(2, 6, 12), new Date(2026, 2, 6).toLocaleDateString('en-AU', { weekday: 'short' })],
    [at(2, 1, 12), '1 Mar'],
    [new Date(2025, 11, 24, 12).toISOString(), '24 Dec 2025'],
    ['not a time', ''],
  ])('relative day of %s is %j', (iso, text) => {
    expect(relativeDay(iso, now)).toBe(text);
  });

  it.each([
    [new Date(now.getTime() - 30_000).toISOString(), 'just now'],
    [at(2, 10, 8, 59), '1 min ago'],
    [at(2, 10, 8, 15), '45 min ago'],
    [at(2, 9, 21), '12 h ago'],
    [at(2, 7, 9), '3 d ago'],
    [at(2, 1, 12), '1 Mar'],
    ['nope', ''],
  ])('relative time of %s is %j', (iso, text) => {
    expect(relativeTime(iso, now)).toBe(text);
  });

  it('shows yesterday evening as Yesterday in the list and hours ago in the table', () => {
    const evening = at(2, 9, 20);
    expect(relativeDay(evening, now)).toBe('Yesterday');
    expect(relativeTime(evening, now)).toBe('13 h ago');
  });
});

it.each([
  ['assessment', "An assessment's folder"],
  ['unit', "The unit's folder"],
  ['new', 'A folder of its own'],
] as const)('a project of source %s lives in %j', (source, text) => {
  expect(projectFolderText({ source })).toBe(text);
});
