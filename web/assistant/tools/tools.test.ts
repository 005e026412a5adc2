import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import platform from '../../study/testing/fixtures/platform-s1-2026.json';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { clearCanvasCache, type StudySnapshot } from '../../platform/canvasSync';
import { installFakeCanvas, ok, type CanvasCall } from '../../platform/testing/fakeCanvas';
import { uninstallFakeBridges } from '../../testing';
import { untrustedFence } from '../agent/fence';
import type { ToolContext } from '../agent/tools';
import { agentTools, ToolRegistry } from '../agent/tools';
import { reloadAiPolicy, setAiForUnit, setAiRule, setNoAiMode } from '../policy';
import { acceptAction, noteKeptText } from './accept';
import { canvasTools, type CanvasToolDeps } from './canvas';
import { allTools, desktopOnlyText, registerAgentTools, runTool } from './index';
import { notesTools } from './notes';
import { projectTools, type ProjectFile } from './project';
import {
  checkProposal,
  pastMidnightText,
  proposalMissingText,
  proposalOf,
  proposalQuestion,
  proposalSummary,
  visualAcceptLabel,
  visualAsk,
  visualDoneText,
  visualMissingText,
  type Proposal,
} from './proposals';

const context = (over: Partial<ToolContext> = {}): ToolContext => ({
  toolUseId: 'toolu_1',
  artifacts: undefined,
  voice: false,
  fence: untrustedFence(),
  ...over,
});

beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  clearCanvasCache();
});
afterEach(() => uninstallFakeBridges());

const gate = (blocked: string, subject: string) =>
  `${blocked} ${subject} is not available to the assistant. Tell the student it is off, and do not guess at what is in it.`;

describe('proposals', () => {
  const block = (start: unknown, minutes: unknown) =>
    proposalOf('t1', 'propose_study_block', { unit_code: 'merq3243', start, minutes, why: 'quiz on Friday' });

  it.each([
    ['2026-03-20T14:50', 45, { date: '2026-03-20', start: '14:50', end: '15:35', minutes: 45 }],
    ['2026-03-20 09:00 extra', '60', { date: '2026-03-20', start: '09:00', end: '10:00', minutes: 60 }],
    ['2026-03-20T23:00', 59, { date: '2026-03-20', start: '23:00', end: '23:59', minutes: 59 }],
    ['2026-03-20T14:50', 10, null],
    ['2026-03-20T14:50', 250, null],
    ['2026-02-30T10:00', 60, null],
    ['20/03/2026 10:00', 60, null],
  ])('a study block starting %s for %s minutes', (start, minutes, want) => {
    const p = block(start, minutes);
    if (want === null) expect(p).toBeNull();
    else expect(p).toMatchObject({ kind: 'block', unit: 'MERQ3243', ...want });
  });

  it('refuses a study block that would run past midnight with its own sentence', () => {
    for (const [start, minutes] of [
      ['2026-03-20T23:30', 45],
      ['2026-03-20T23:00', 60],
    ] as const)
      expect(() =>
        checkProposal('t1', 'propose_study_block', { unit_code: 'MERQ3243', start, minutes, why: 'x' }),
      ).toThrow(pastMidnightText);
  });

  it.each<[string, Record<string, unknown>, Partial<Proposal> | null]>([
    ['propose_notes_session', { unit_code: 'MERQ3243', week: '7', stream: 'lecture', why: 'w' }, { week: 7 }],
    ['propose_notes_session', { unit_code: 'MERQ3243', week: 100, stream: 'lecture', why: 'w' }, null],
    ['propose_notes_session', { unit_code: 'MERQ3243', week: 3, stream: 'Lecture', why: 'w' }, null],
    ['propose_assignment_session', { unit_code: 'qxwv 1001', name: 'Essay', why: 'w' }, { unit: 'QXWV1001' }],
    ['propose_assignment_session', { unit_code: 'QXWV1001', why: 'w' }, null],
    ['propose_assignment_session', { unit_code: 'QXWV1001', assessment_id: '1:2', why: 'w' }, { name: '' }],
    ['propose_assignment_session', { unit_code: 'QXWV1001', name: 'Essay', why: '  ' }, null],
    [
      'propose_file_note',
      { title: 'Week 3\u0007 summary', why: 'w' },
      { unit: null, title: 'Week 3 summary' },
    ],
    ['propose_visual', { kind: 'diagram', subject: 'see https://x.org/a' }, null],
    ['propose_visual', { kind: 'poster', subject: 'cells' }, null],
    [
      'propose_visual',
      { kind: 'chart', subject: '  — the *amyloid* cascade! ' },
      { subject: 'the amyloid cascade' },
    ],
    ['propose_other', { unit_code: 'MERQ3243', why: 'w' }, null],
  ])('%s with %j', (name, input, want) => {
    const p = proposalOf('t1', name, input);
    if (want === null) expect(p).toBeNull();
    else expect(p).toMatchObject(want);
  });

  it('cuts long texts with an ellipsis and names what was missing', () => {
    const p = proposalOf('t1', 'propose_file_note', { title: 'x'.repeat(200), why: 'y '.repeat(100) });
    expect(p).toMatchObject({ title: `${'x'.repeat(119)}…` });
    expect((p as { why: string }).why).toHaveLength(140);
    const subject = proposalOf('t2', 'propose_visual', { kind: 'table', subject: 'word '.repeat(30) });
    expect((subject as { subject: string }).subject).toBe(`${'word '.repeat(12).slice(0, 59)}…`);
    expect(() => checkProposal('t', 'propose_visual', { kind: 'table' })).toThrow(visualMissingText);
    expect(() => checkProposal('t', 'propose_file_note', { why: 'w' })).toThrow(proposalMissingText);
  });

  it('words each card, its summary and a visual offer', () => {
    const cases: [Proposal, string][] = [
      [
        { id: 'a', kind: 'assignment', why: '', unit: 'MERQ3243', name: 'Essay', assessmentId: null },
        'Start a MERQ3243 workspace for Essay?',
      ],
      [
        { id: 'a', kind: 'assignment', why: '', unit: 'MERQ3243', name: '', assessmentId: '1:2' },
        'Start a MERQ3243 workspace?',
      ],
      [
        { id: 'a', kind: 'notes', why: '', unit: 'MERQ3243', week: 4, stream: 'tutorial' },
        'Start tutorial notes for MERQ3243 week 4?',
      ],
      [{ id: 'a', kind: 'note', why: '', unit: null, title: 'Ideas' }, 'File a note called Ideas?'],
      [
        { id: 'a', kind: 'note', why: '', unit: 'MERQ3243', title: 'Ideas' },
        'File a MERQ3243 note called Ideas?',
      ],
      [
        {
          id: 'a',
          kind: 'block',
          why: '',
          unit: 'MERQ3243',
          date: '2025-03-07',
          start: '10:00',
          end: '11:00',
          minutes: 60,
        },
        'Put 60 min of MERQ3243 on Fri 7 Mar at 10:00?',
      ],
      [
        { id: 'a', kind: 'visual', why: '', visual: 'diagram', subject: 'the cycle' },
        'Draw a diagram of the cycle?',
      ],
      [{ id: 'a', kind: 'visual', why: '', visual: 'chart', subject: 'rates' }, 'Chart rates?'],
      [
        { id: 'a', kind: 'visual', why: '', visual: 'table', subject: 'the options' },
        'Put the options in a table?',
      ],
    ];
    for (const [p, question] of cases) {
      expect(proposalQuestion(p)).toBe(question);
      expect(proposalSummary(p)).toBe(`offered: ${question.slice(0, -1)}`);
    }
    const table = cases[8][0] as Extract<Proposal, { kind: 'visual' }>;
    expect([visualAcceptLabel(table), visualAsk(table), visualDoneText(table)]).toEqual([
      'Yes, make the table',
      'Yes, put the options in a table.',
      'Asked Vessa for the table',
    ]);
    const diagram = cases[6][0] as Extract<Proposal, { kind: 'visual' }>;
    expect([visualAcceptLabel(diagram), visualAsk(diagram)]).toEqual([
      'Yes, draw it',
      'Yes, draw a diagram of the cycle.',
    ]);
  });

  it('a proposal tool creates nothing and hands the card to the loop', async () => {
    const tool = allTools().find((t) => t.name === 'propose_study_block')!;
    installFakeCanvas();
    const out = await tool.run(
      { unit_code: 'MERQ3243', start: '2026-03-20T14:50', minutes: 45, why: 'quiz Friday' },
      context({ toolUseId: 'toolu_9' }),
    );
    expect(out.content).toBe('Proposed. Waiting for the student: nothing has been created yet.');
    expect(out.proposal).toMatchObject({ id: 'toolu_9', kind: 'block', end: '15:35' });
    expect(out.summary).toBe('offered: Put 45 min of MERQ3243 on Fri 20 Mar at 14:50');
  });
});

// The fixture semester as the platform answers it.
function semesterCanvas() {
  const canvas = platform.canvas as Record<string, unknown>;
  const fake = installFakeCanvas();
  fake.route(/^\/api\/v1\//, (call: CanvasCall) => {
    const path = call.path.replace('/api/v1/', '');
    if (path === 'announcements') {
      const code = call.query.find(([k]) => k === 'context_codes[]')?.[1];
      return ok(canvas[`announcements ${code}`] ?? []);
    }
    return path in canvas ? ok(canvas[path]) : { status: 404, body: { errors: [] }, link: null };
  });
  return fake;
}

const snapshotOf = (over: Partial<StudySnapshot> = {}): StudySnapshot => ({
  me: { name: 'Alex' },
  units: [
    { id: '101', code: 'MERQ3243', name: 'Markets', term: 'S1 2026', score: 74.5 },
    { id: '102', code: 'ACCT1101', name: 'Accounting', term: 'S1 2026', score: null },
  ],
  assessments: [
    {
      id: '101:1',
      unit: 'MERQ3243',
      name: 'Quiz 1',
      due: '2026-03-06T06:59:00Z',
      weight: 5,
      group: 'Quizzes',
      status: 'marked',
      mark: 80,
      url: '',
    },
    {
      id: '101:2',
      unit: 'MERQ3243',
      name: 'Quiz 2',
      due: '2026-03-19T06:59:00Z',
      weight: 5,
      group: 'Quizzes',
      status: 'todo',
      mark: null,
      url: '',
    },
    {
      id: '101:3',
      unit: 'MERQ3243',
      name: 'Report',
      due: '2026-03-26T12:59:00Z',
      weight: 30,
      group: 'Report',
      status: 'submitted',
      mark: null,
      url: '',
    },
    {
      id: '102:1',
      unit: 'ACCT1101',
      name: 'Ledger task',
      due: '2026-03-20T06:59:00Z',
      weight: 20,
      group: 'Tasks',
      status: 'todo',
      mark: null,
      url: '',
    },
  ],
  syncedAt: '2026-03-18T00:00:00Z',
  ...over,
});

describe('the learning-platform tools', () => {
  const deps = (notMine: string[] = []): CanvasToolDeps => ({
    snapshot: async () => snapshotOf(),
    notMine: () => notMine,
  });
  const tool = (name: string, d = deps()) => canvasTools(d).find((t) => t.name === name)!;
  const names = async (input: Record<string, unknown>, d = deps()) => {
    const out = await tool('list_assessments', d).run(input, context());
    return [(JSON.parse(out.content) as { id: string }[]).map((a) => a.id), out.summary];
  };

  it('lists assessments by unit and status, without those not for the student', async () => {
    expect(await names({ status: 'open' })).toEqual([['101:2', '102:1'], '2 assessments']);
    expect(await names({ unit_code: 'merq3243' })).toEqual([['101:1', '101:2', '101:3'], '3 assessments']);
    expect(await names({ status: 'submitted' })).toEqual([['101:3'], '1 assessments']);
    expect(await names({ status: 'all' }, deps(['101:1']))).toEqual([
      ['101:2', '101:3', '102:1'],
      '3 assessments',
    ]);
    await expect(names({ unit_code: 'COMP9999' })).rejects.toThrow('No current unit with code COMP9999');
  });

  it('withholds what the AI-use policy keeps from the assistant', async () => {
    setAiForUnit('ACCT1101', false);
    setAiRule('101:3', 'not-allowed');
    expect(await names({})).toEqual([['101:1', '101:2'], '2 assessments']);
    await expect(names({ unit_code: 'ACCT1101' })).rejects.toThrow(
      gate('AI is turned off for this unit.', "That unit's assessments"),
    );
    await expect(tool('get_assessment_details').run({ assessment_id: '101:3' }, context())).rejects.toThrow(
      gate('This assessment does not allow AI.', 'That assessment'),
    );
    await expect(tool('list_modules').run({ unit_code: 'ACCT1101' }, context())).rejects.toThrow(
      gate('AI is turned off for this unit.', "That unit's modules"),
    );
    setNoAiMode(true);
    await expect(names({})).rejects.toThrow(
      gate('No-AI mode is on. Turn it off in Settings to use AI.', "That unit's assessments"),
    );
  });

  it('reads one assessment whole, its description as text cut at 6000 characters', async () => {
    const fake = installFakeCanvas().route(
      '/api/v1/courses/101/assignments/2',
      ok({
        name: 'Quiz 2',
        due_at: '2026-03-19T06:59:00Z',
        points_possible: 10,
        submission_types: ['online_quiz'],
        description: `<p>Read&nbsp;chapter 3</p><div>${'a'.repeat(7000)}</div>`,
        rubric: [{ description: 'Accuracy', points: 10, long_description: 'b'.repeat(500) }],
        submission: { workflow_state: 'unsubmitted', late: false },
      }),
    );
    await expect(tool('get_assessment_details').run({ assessment_id: '101/2' }, context())).rejects.toThrow(
      'Unknown assessment id',
    );
    const out = await tool('get_assessment_details').run({ assessment_id: '101:2' }, context());
    const d = JSON.parse(out.content);
    expect(out.summary).toBe('Quiz 2');
    expect(d.description.startsWith('Read\u00a0chapter 3\n')).toBe(true);
    expect(d.description).toHaveLength(6001);
    expect(d.rubric).toEqual([{ criterion: 'Accuracy', points: 10, details: `${'b'.repeat(400)}…` }]);
    expect(d.submission).toEqual({
      workflow_state: 'unsubmitted',
      submitted_at: null,
      score: null,
      grade: null,
      late: false,
      missing: null,
    });
    expect(fake.requests().at(-1)?.query).toEqual([['include[]', 'submission']]);
  });

  it.each([
    [undefined, '8'],
    [0, '8'],
    ['3', '3'],
    [50, '20'],
    [-4, '1'],
  ])('asks for announcements with the limit %j as %s a page', async (limit, perPage) => {
    const fake = semesterCanvas();
    const out = await canvasTools()
      .find((t) => t.name === 'get_announcements')!
      .run({ unit_code: 'MERQ3243', limit }, context());
    const asked = fake.requests().find((r) => r.path === '/api/v1/announcements')!;
    expect(asked.query.find(([k]) => k === 'per_page')?.[1]).toBe(perPage);
    expect(out.summary).toMatch(/^\d+ announcements$/);
  });

  it('refuses an announcement limit that is not a whole number the way the model expects', async () => {
    semesterCanvas();
    await expect(
      canvasTools()
        .find((t) => t.name === 'get_announcements')!
        .run({ unit_code: 'MERQ3243', limit: 'abc' }, context()),
    ).rejects.toThrow("invalid literal for int() with base 10: 'abc'");
  });
});

describe('the notes tools', () => {
  let t: TestVault;
  afterEach(() => t?.cleanup());
  const [search, read] = notesTools();

  it('drops a chat whose front matter names a unit with AI off, and a blocked unit folder', async () => {
    t = openTestVault();
    t.put('MERQ3243/Notes/markets.md', '# Markets\n\nosmosis of prices');
    t.put('ACCT1101/Notes/ledger.md', '# Ledger\n\nosmosis of money');
    t.put('Chats/c1.md', '---\nunits: [MERQ3243, ACCT1101]\n---\n# Chat\n\nosmosis chat');
    t.put('Chats/c2.md', '---\nunits: [MERQ3243]\n---\n# Chat two\n\nosmosis again');
    t.put('loose.md', '# Loose\n\nosmosis loose');
    expect((await search.run({ query: 'osmosis' }, context())).summary).toBe('5 notes');
    setAiForUnit('ACCT1101', false);
    const out = await search.run({ query: 'osmosis' }, context());
    expect(out.summary).toBe('3 notes');
    expect((JSON.parse(out.content) as { path: string }[]).map((h) => h.path).sort()).toEqual([
      'Chats/c2.md',
      'MERQ3243/Notes/markets.md',
      'loose.md',
    ]);
    await expect(read.run({ path: 'Chats/c1.md' }, context())).rejects.toThrow(
      gate('AI is turned off for this unit.', 'That note'),
    );
    expect((await read.run({ path: 'loose.md' }, context())).summary).toBe('Loose');
    setNoAiMode(true);
    expect((await search.run({ query: 'osmosis' }, context())).summary).toBe('0 notes');
    await expect(read.run({ path: 'loose.md' }, context())).rejects.toThrow('No-AI mode is on.');
    await expect(read.run({ path: 'gone.md' }, context())).rejects.toThrow("That note isn't in your notes");
  });
});

describe('the project tools', () => {
  const file = (rel: string, size = 10): ProjectFile => ({
    path: `MERQ3243/Assignments/Essay/${rel}`,
    rel,
    kind: 'markdown',
    size,
    mtime: 0,
  });
  const scope = { kind: 'project' as const, unit: 'MERQ3243', dir: 'MERQ3243/Assignments/Essay' };
  const texts: Record<string, string> = { 'draft.md': 'x'.repeat(12500), 'files/empty.md': '' };
  const [list, read] = projectTools({
    list: async () => [file('draft.md'), file('files/empty.md')],
    text: async (f) => ({ text: texts[f.rel] }),
  });
  const readOut = async (input: Record<string, unknown>) => {
    const out = await read.run(input, context({ scope }));
    return { ...JSON.parse(out.content), summary: out.summary };
  };

  it.each(['../x.md', '/etc/passwd', '~/x', 'files/../draft.md', 'a\\b', '', 'files//a.md'])(
    'refuses the path %j',
    async (path) => {
      expect(await readOut({ path })).toEqual({
        error: 'That path is not inside the project folder. Use a path from list_project_files.',
        summary: 'refused a path outside the folder',
      });
    },
  );

  it('reads a listed file in pieces of 12,000 characters', async () => {
    const tail = await readOut({ path: './draft.md', start: 11999 });
    expect(tail).toMatchObject({
      path: 'draft.md',
      start: 11999,
      end: 12500,
      total_chars: 12500,
      more: false,
    });
    expect(tail.text).toHaveLength(501);
    expect(await readOut({ path: 'draft.md', start: -5 })).toMatchObject({
      start: 0,
      end: 12000,
      more: true,
    });
    expect(await readOut({ path: 'files/empty.md' })).toMatchObject({
      note: 'This file has no text to read.',
      text: '',
    });
    expect(await readOut({ path: 'nope.md' })).toEqual({
      error: 'No file called nope.md in the project folder. Use a path from list_project_files.',
      summary: 'no file nope.md',
    });
  });

  it("lists the folder and keeps a blocked unit's files from the model", async () => {
    const out = await list.run({}, context({ scope }));
    expect(out.summary).toBe('listed 2 project files');
    expect(JSON.parse(out.content).files[0]).toEqual({
      path: 'draft.md',
      kind: 'markdown',
      size: 10,
      modified: '1970-01-01T00:00:00.000Z',
    });
    setAiForUnit('MERQ3243', false);
    await expect(read.run({ path: 'draft.md' }, context({ scope }))).rejects.toThrow(
      gate('AI is turned off for this unit.', 'That file'),
    );
    await expect(list.run({}, context({ scope }))).rejects.toThrow('That file is not available');
  });
});

describe('the registry', () => {
  it('registers sixteen closed schemas and refuses outside the desktop app', async () => {
    const registry = new ToolRegistry();
    const remove = registerAgentTools(registry);
    const tools = allTools();
    expect(tools.map((t) => t.name)).toHaveLength(16);
    for (const t of tools) {
      expect(t.input_schema).toMatchObject({ type: 'object', additionalProperties: false });
      expect(registry.get(t.name)).toBeDefined();
    }
    await expect(runTool('list_units', {}, { kind: 'none' }, registry)).rejects.toThrow(desktopOnlyText);
    installFakeCanvas();
    await expect(runTool('list_project_files', {}, { kind: 'none' }, registry)).rejects.toThrow(
      'Unknown tool list_project_files',
    );
    await expect(runTool('create_artifact', {}, { kind: 'none' }, new ToolRegistry())).rejects.toThrow(
      'Unknown tool create_artifact',
    );
    remove();
    expect(registry.get('list_units')).toBeUndefined();
    expect(agentTools).toBeInstanceOf(ToolRegistry);
  });
});

describe('a Yes to an offer', () => {
  let t: TestVault;
  afterEach(() => t?.cleanup());

  it("opens a platform assessment's workspace with its brief and rubric from the platform", async () => {
    t = openTestVault();
    const fake = installFakeCanvas().route(
      '/api/v1/courses/101/assignments/13',
      ok({
        description: '<p>Write 1500 words on market power.</p>',
        rubric: [
          { id: 'c1', description: 'Argument', points: 10, ratings: [{ description: 'Strong', points: 10 }] },
        ],
      }),
    );
    const done = await acceptAction(
      { id: 'p1', kind: 'assignment', why: 'w', unit: 'MERQ3243', name: '', assessmentId: '101:13' },
      {
        findAssessment: (id) => (id === '101:13' ? { id, unit: 'MERQ3243', name: 'Market report' } : null),
        saveStudyBlock: null,
      },
    );
    expect(done).toEqual({
      result: 'Workspace ready: Market report',
      href: '/units/MERQ3243/assessments/101%3A13',
    });
    expect(fake.requests().map((r) => r.path)).toEqual(['/api/v1/courses/101/assignments/13']);
    const dir = join(t.vault, 'MERQ3243/Assignments/Market report');
    expect(readFileSync(join(dir, 'brief.md'), 'utf8')).toContain('Write 1500 words on market power.');
    expect(readFileSync(join(dir, 'rubric.md'), 'utf8')).toContain('Argument');
  });

  it('keeps a note in Lumora when there is no notes folder to file it in', async () => {
    const done = await acceptAction(
      { id: 'p2', kind: 'note', why: 'w', unit: null, title: 'Loose thought' },
      { findAssessment: () => null, saveStudyBlock: null },
    );
    expect(done).toEqual({ result: noteKeptText, href: '/units' });
    await expect(
      acceptAction(
        {
          id: 'p3',
          kind: 'block',
          why: 'w',
          unit: 'MERQ3243',
          date: '2026-03-20',
          start: '10:00',
          end: '11:00',
          minutes: 60,
        },
        { findAssessment: () => null, saveStudyBlock: null },
      ),
    ).rejects.toThrow('The calendar is not available, so the block was not kept');
  });
});
