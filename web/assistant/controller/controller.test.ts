import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { uninstallFakeBridges } from '../../testing';
import type { RunOptions } from '../agent/loop';
import { anthropicRound, scriptedStream, type ScriptedRound } from '../agent/testing/scriptedRounds';
import { ToolRegistry } from '../agent/tools';
import type { ChatAttachment } from '../attachments/attachments';
import { setIncognito } from '../chats/incognito';
import { reloadAiPolicy, setAiForUnit } from '../policy';
import { artifactTools } from '../tools/artifacts';
import { proposalTools } from '../tools/proposals';
import {
  carriedChatKey,
  createChatController,
  noAiKeyText,
  stillAnsweringText,
  type ControllerDeps,
} from './controller';
import { turnsForSaving } from './transcript';
import type { AiMessage, ChatMessage, ProposalMessage } from './types';
import { createAssignmentWorkspace } from '../../notes/workspaces';
import { rubricToMarkdown } from '../../notes/rubric/file';
import { writeVaultText } from '../../notes/vaultFiles';
import { saveFailedText } from '../../ui/settingsToast';

const status = {
  active: 'anthropic' as const,
  selected: 'anthropic' as const,
  providers: (['anthropic', 'openai', 'gemini', 'xai'] as const).map((id) => ({
    id,
    hasKey: id === 'anthropic',
    model: null,
  })),
};

let vault: TestVault;
beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
  setIncognito(false);
  vault = openTestVault();
});
afterEach(() => {
  vault.cleanup();
  uninstallFakeBridges();
  setIncognito(false);
});

const answer = (text: string): ScriptedRound => ({ events: anthropicRound([{ text }], 'end_turn') });

/** A turn that offers one study block, then answers. */
const blockOffer = (): ScriptedRound[] => [
  {
    events: anthropicRound(
      [
        {
          tool: 'propose_study_block',
          id: 'toolu_2',
          json: JSON.stringify({
            unit_code: 'MERQ3243',
            start: '2026-03-20T14:50',
            minutes: 45,
            why: 'quiz Friday',
          }),
        },
      ],
      'tool_use',
    ),
  },
  answer('Offered.'),
];

function setup(rounds: ScriptedRound[], over: Partial<ControllerDeps> = {}) {
  const stream = scriptedStream(rounds);
  const tools = new ToolRegistry();
  for (const t of [...proposalTools(), ...artifactTools()]) tools.register(t);
  const runOptions: RunOptions = {
    tools,
    providersStatus: async () => status,
    modelSettings: async () => ({}),
    hasCanvas: async () => false,
    hasVault: async () => true,
    university: () => null,
    now: () => new Date('2026-03-18T00:00:00Z'),
  };
  const saved: { unit: string; block: unknown }[] = [];
  const c = createChatController({
    runOptions,
    accept: { saveStudyBlock: (unit, block) => saved.push({ unit, block }) > 0 },
    ...over,
  });
  c.setStudy({
    live: true,
    models: null,
    units: [{ code: 'MERQ3243' }, { code: 'ACCT1101' }],
    assessments: [{ id: '101:2', unit: 'MERQ3243', name: 'Quiz 2', ai: 'allowed' }],
  });
  const roles = () => c.state().chat.map((m) => m.role);
  const last = <T extends ChatMessage>() => c.state().chat.at(-1) as T;
  return { ...stream, c, a: c.actions, roles, last, saved };
}

const chats = () => {
  const dir = join(vault.vault, 'Chats');
  return existsSync(dir) ? readdirSync(dir).filter((n) => n.endsWith('.md')) : [];
};

describe('asking', () => {
  it('streams an answer, refuses a second question meanwhile, and saves once there are two turns', async () => {
    const t = setup([answer('Osmosis is water moving across a membrane.')]);
    const first = t.a.ask('What is osmosis?');
    expect(await t.a.ask('And diffusion?')).toBe(false);
    expect(await first).toBe(true);
    expect(t.roles()).toEqual(['user', 'ai']);
    expect(t.last<AiMessage>()).toMatchObject({
      text: 'Osmosis is water moving across a membrane.',
      streaming: false,
      model: 'claude-sonnet-5',
    });
    expect(t.c.state().pending).toBeNull();
    expect(t.c.state().busy).toBe(false);
    expect(chats()).toHaveLength(1);
    expect(readFileSync(join(vault.vault, 'Chats', chats()[0]), 'utf8')).toContain('What is osmosis?');
    expect(localStorage.getItem(carriedChatKey)).toBe(t.c.state().conversationId);
    expect(t.c.state().conversationId).toMatch(/^\d{4}-\d\d-\d\d-chat-\d{6}-[0-9a-f]{4}$/);
  });

  it('asks "What\'s in this?" for an attachment alone, and sends a long question in deep mode', async () => {
    const file: ChatAttachment = {
      id: 'x1',
      name: 'notes.txt',
      kind: 'text',
      mediaType: 'text/plain',
      size: 3,
      vaultPath: null,
      pages: null,
      text: 'abc',
    };
    const t = setup([answer('A list.'), answer('Long one.')]);
    await t.a.ask('   ', { attachments: [file] });
    expect(t.c.state().chat[0]).toMatchObject({ role: 'user', text: "What's in this?" });
    await t.a.ask(`Explain ${'why '.repeat(200)}`);
    expect(t.c.state().chat[2]).toMatchObject({ role: 'user', mode: 'deep' });
    expect(t.sent[1].body.max_tokens).toBe(64000);
  });

  it('ends at once without AI set up, or where the AI-use policy says no', async () => {
    const t = setup([]);
    t.c.setStudy({ live: false, models: null, units: [], assessments: [] });
    expect(await t.a.ask('Hi')).toBe(true);
    expect(t.last()).toEqual({ role: 'error', text: noAiKeyText });
    t.c.setStudy({ live: true, models: null, units: [], assessments: [] });
    setAiForUnit('MERQ3243', false);
    expect(await t.a.ask('Help', { scope: { kind: 'unit', unit: 'MERQ3243' } })).toBe(true);
    expect(t.last()).toEqual({ role: 'error', text: 'AI is turned off for this unit.', code: 'ai_off' });
    expect(t.sent).toHaveLength(0);
  });

  it('runs a tool round: the offer becomes a card, and a Yes files the note in the notes folder', async () => {
    const t = setup([
      {
        events: anthropicRound(
          [
            {
              tool: 'propose_file_note',
              id: 'toolu_1',
              json: JSON.stringify({
                title: 'Prospect theory',
                unit_code: 'MERQ3243',
                why: 'you asked for a note',
              }),
            },
          ],
          'tool_use',
        ),
      },
      answer('I have offered to file it.'),
    ]);
    await t.a.ask('Make me a note for prospect theory');
    expect(t.roles()).toEqual(['user', 'ai', 'proposal']);
    const ai = t.c.state().chat[1] as AiMessage;
    expect(ai.trace).toEqual([
      {
        name: 'propose_file_note',
        arg: expect.any(String),
        summary: 'offered: File a MERQ3243 note called Prospect theory',
      },
    ]);
    const href = await t.a.acceptProposal('toolu_1');
    const card = t.last<ProposalMessage>();
    expect(card.state).toBe('done');
    expect(card.result).toMatch(/^Note filed at MERQ3243\/Notes\/.+\.md$/);
    expect(href).toBe('/units/MERQ3243/notes');
    expect(existsSync(join(vault.vault, card.result!.replace('Note filed at ', '')))).toBe(true);
    expect(await t.a.acceptProposal('toolu_1')).toBeNull();
  });

  it('keeps the artifacts an answer makes, opens the panel on them and saves them beside the chat', async () => {
    const doc = { kind: 'document', title: 'Osmosis notes', content: '# Osmosis\n\n- water moves' };
    const t = setup([
      {
        events: anthropicRound(
          [{ tool: 'create_artifact', id: 'toolu_a', json: JSON.stringify(doc) }],
          'tool_use',
        ),
      },
      answer('I made you a page of notes.'),
      {
        events: anthropicRound(
          [
            {
              tool: 'update_artifact',
              id: 'toolu_b',
              json: JSON.stringify({ id: 'a1', content: '# Osmosis\n\n- water moves in' }),
            },
          ],
          'tool_use',
        ),
      },
      answer('Updated.'),
    ]);
    await t.a.ask('Make notes on osmosis');
    expect(t.c.state()).toMatchObject({ openArtifact: 'a1', openVersion: 1 });
    expect((t.c.state().chat[1] as AiMessage).artifacts).toEqual([{ id: 'a1', version: 1 }]);
    await t.a.ask('Add that it moves in');
    expect(t.c.state().artifacts[0].versions.map((v) => v.n)).toEqual([1, 2]);
    expect((t.c.state().chat[3] as AiMessage).artifacts).toEqual([{ id: 'a1', version: 2 }]);
    const [file] = readdirSync(join(vault.vault, 'Vessa', 'Artifacts'));
    const saved = JSON.parse(readFileSync(join(vault.vault, 'Vessa', 'Artifacts', file), 'utf8'));
    expect(saved.artifacts[0].versions.map((v: { n: number; turn: number }) => [v.n, v.turn])).toEqual([
      [1, 0],
      [2, 1],
    ]);
  });

  it('puts an accepted study block on the plan under its unit', async () => {
    const t = setup(blockOffer());
    await t.a.ask('Plan some study');
    await t.a.acceptProposal('toolu_2');
    expect(t.saved).toEqual([
      {
        unit: 'MERQ3243',
        block: {
          id: 'MERQ3243-ask-2026-03-20-1450',
          date: '2026-03-20',
          start: '14:50',
          end: '15:35',
          unit: 'MERQ3243',
          title: 'Study block',
          why: 'quiz Friday',
        },
      },
    ]);
    expect(t.last<ProposalMessage>()).toMatchObject({
      state: 'done',
      result: 'Kept for Fri 20 Mar at 14:50',
      href: '/calendar',
    });
  });

  it('keeps a study block offer open, saying so, when storage refuses it', async () => {
    let room = 0;
    const saveStudyBlock = vi.fn(() => room-- > 0);
    const t = setup(blockOffer(), { accept: { saveStudyBlock } });
    await t.a.ask('Plan some study');
    await t.a.acceptProposal('toolu_2');
    expect(t.last<ProposalMessage>()).toMatchObject({ state: 'open', error: saveFailedText });
    room = 1;
    await t.a.acceptProposal('toolu_2');
    expect(saveStudyBlock).toHaveBeenCalledTimes(2);
    expect(t.last<ProposalMessage>()).toMatchObject({
      state: 'done',
      result: 'Kept for Fri 20 Mar at 14:50',
    });
  });

  it('keeps a visual offer open while an answer streams', { timeout: 3000 }, async () => {
    const t = setup([
      {
        events: anthropicRound(
          [
            { text: 'Here.' },
            { tool: 'propose_visual', id: 'toolu_3', json: '{"kind":"diagram","subject":"the cycle"}' },
          ],
          'tool_use',
        ),
      },
      answer('Done.'),
      { events: anthropicRound([{ text: 'Drawing' }], 'end_turn').slice(0, 3), ending: 'held' },
    ]);
    await t.a.ask('Explain the cycle');
    const asking = t.a.ask('Another question');
    await vi.waitFor(() => expect(t.c.state().busy).toBe(true));
    await t.a.acceptProposal('toolu_3');
    const card = t.c.state().chat.find((m): m is ProposalMessage => m.role === 'proposal')!;
    expect(card).toMatchObject({ state: 'open', error: stillAnsweringText });
    t.a.stop();
    expect(await asking).toBe(true);
    expect(t.c.state().busy).toBe(false);
  });
});

describe('stop, retry and failures', () => {
  it('a stopped answer keeps what streamed and is marked stopped', async () => {
    const t = setup([
      { events: anthropicRound([{ text: 'Partly there' }], 'end_turn').slice(0, 4), ending: 'held' },
    ]);
    const asking = t.a.ask('Tell me a lot');
    await vi.waitFor(() => expect((t.c.state().chat[1] as AiMessage | undefined)?.text).toBe('Partly there'));
    t.a.stop();
    expect(await asking).toBe(true);
    expect(t.last<AiMessage>()).toMatchObject({
      role: 'ai',
      text: 'Partly there',
      stopped: true,
      streaming: false,
    });
    expect(t.c.state().busy).toBe(false);
  });

  it('a failure before any text leaves the question and an error, and Retry asks again', async () => {
    const t = setup([
      { events: [], ending: { status: 529, message: 'Overloaded' } },
      answer('Second time lucky.'),
    ]);
    await t.a.ask('What is due?');
    expect(t.roles()).toEqual(['user', 'error']);
    expect(t.last()).toMatchObject({ role: 'error', text: 'Claude API error (529): Overloaded' });
    expect(await t.a.retry()).toBe(true);
    expect(t.roles()).toEqual(['user', 'ai']);
    expect(t.last<AiMessage>().text).toBe('Second time lucky.');
    expect(await t.a.retry()).toBe(false);
  });

  it('a failure after text streamed is worded as cut off', async () => {
    const t = setup([
      {
        events: anthropicRound([{ text: 'Half an answer' }], 'end_turn').slice(0, 4),
        ending: { status: 0, message: 'reset' },
      },
    ]);
    await t.a.ask('Go');
    expect(t.roles()).toEqual(['user', 'ai', 'error']);
    expect(t.last()).toMatchObject({
      cutOff: true,
      text: expect.stringMatching(/^That reply was cut off\. /),
    });
  });
});

describe('keeping chats', () => {
  it('never writes a chat that went off the record, even after incognito is turned off', async () => {
    const t = setup([answer('One.'), answer('Two.'), answer('Three.')]);
    t.a.setIncognito(true);
    await t.a.ask('First?');
    await t.a.ask('Second?');
    expect(t.c.state()).toMatchObject({ offRecord: true, incognitoBlocked: true });
    t.a.setIncognito(false);
    expect(t.c.state().offRecord).toBe(true);
    expect(chats()).toEqual([]);
    await t.a.newChat();
    expect(t.c.state().offRecord).toBe(false);
    await t.a.ask('Third?');
    expect(chats()).toHaveLength(1);
  });

  it('goes off the record when incognito is turned on from elsewhere with messages in the chat', async () => {
    const t = setup([answer('One.')]);
    await t.a.ask('First?');
    setIncognito(true);
    expect(t.c.state()).toMatchObject({ incognito: true, offRecord: true });
    setIncognito(false);
    expect(t.c.state()).toMatchObject({ incognito: false, offRecord: true, incognitoBlocked: false });
  });

  it('renames with the name cleaned, and refuses an empty one', async () => {
    const t = setup([answer('Hi.')]);
    await t.a.ask('Hello there');
    await expect(t.a.renameChat(t.c.state().conversationId, '   ')).rejects.toThrow('Give the chat a name');
    await t.a.renameChat(t.c.state().conversationId, `  ${'n'.repeat(100)} `);
    expect(t.c.state()).toMatchObject({ title: 'n'.repeat(80), named: true });
    expect(readFileSync(join(vault.vault, 'Chats', chats()[0]), 'utf8')).toContain('n'.repeat(80));
  });

  it('resumes a saved chat without distilling it, and distils the one left open at the last start once', async () => {
    const t = setup([answer('Markets clear where supply meets demand.')]);
    await t.a.ask('How do MERQ3243 markets clear?');
    const id = t.c.state().conversationId;
    await t.a.resume(id);
    expect(existsSync(join(vault.vault, 'Memory'))).toBe(false);
    expect(t.roles()).toEqual(['user', 'ai']);

    // The app closed with the chat open: the next controller distils it and forgets the id.
    const next = setup([]);
    await next.c.start();
    expect(localStorage.getItem(carriedChatKey)).toBeNull();
    const memories = readdirSync(join(vault.vault, 'Memory'));
    expect(memories).toHaveLength(1);
    await next.c.start();
    expect(readdirSync(join(vault.vault, 'Memory'))).toEqual(memories);
  });

  it('takes handed-over attachments only from the notes folder', async () => {
    vault.put('MERQ3243/Notes/a.md', 'alpha');
    vault.put('MERQ3243/Notes/b.md', 'beta');
    const t = setup([]);
    const given = (name: string, vaultPath: string | null): ChatAttachment => ({
      id: name,
      name,
      kind: 'text',
      mediaType: 'text/markdown',
      size: 5,
      vaultPath,
      pages: null,
      text: '',
    });
    await t.a.receive({
      attachments: [
        given('a.md', 'MERQ3243/Notes/a.md'),
        given('b.md', 'MERQ3243/Notes/b.md'),
        given('c.md', null),
      ],
      context: { unit: 'MERQ3243', week: 3 },
    });
    expect(t.c.state().pendingAttachments.map((a) => [a.name, a.unit, a.week])).toEqual([
      ['a.md', 'MERQ3243', 3],
      ['b.md', 'MERQ3243', 3],
    ]);
    expect(t.c.state().attachError).toBe(
      'Some of those files could not be attached: they are not in your notes folder, or the chat is full.',
    );
  });

  it('after a reload mid-answer, the next start distils what was saved and leaves out the half answer', async () => {
    const t = setup([
      answer('Supply meets demand where markets clear.'),
      {
        events: anthropicRound([{ text: 'Half of a second answer' }], 'end_turn').slice(0, 4),
        ending: 'held',
      },
    ]);
    await t.a.ask('How do MERQ3243 markets clear?');
    void t.a.ask('And when they do not?');
    await vi.waitFor(() =>
      expect((t.c.state().chat[3] as AiMessage | undefined)?.text).toBe('Half of a second answer'),
    );
    const saved = readFileSync(join(vault.vault, 'Chats', chats()[0]), 'utf8');
    expect(saved).not.toContain('Half of a second answer');

    const reloaded = setup([]);
    await reloaded.c.start();
    const [memory] = readdirSync(join(vault.vault, 'Memory'));
    expect(readFileSync(join(vault.vault, 'Memory', memory), 'utf8')).toContain('MERQ3243');
    expect(localStorage.getItem(carriedChatKey)).toBeNull();
    t.a.stop();
  });
});

describe('the AI-use log and the other offers', () => {
  const scope = {
    kind: 'project' as const,
    unit: 'MERQ3243',
    dir: 'MERQ3243/Assignments/Quiz 2',
    assessmentId: '101:2',
  };

  it('logs a use on the assessment only while the chat is on the record', async () => {
    vault.put('MERQ3243/Assignments/Quiz 2/draft.md', '# Draft');
    const t = setup([answer('Question 3 asks for elasticity.'), answer('Off the record.')]);
    await t.a.ask('What does question 3 want?', { scope });
    const log = join(vault.vault, 'MERQ3243/Assignments/Quiz 2/ai-use.md');
    await vi.waitFor(() => expect(existsSync(log)).toBe(true));
    const logged = readFileSync(log, 'utf8');
    expect(logged).toContain('answer questions about this assessment');
    await t.a.newChat();
    t.a.setIncognito(true);
    await t.a.ask('And question 4?', { scope });
    await new Promise((r) => setTimeout(r, 50));
    expect(readFileSync(log, 'utf8')).toBe(logged);
  });

  it.each([
    [
      'propose_notes_session',
      { unit_code: 'MERQ3243', week: '4', stream: 'tutorial', why: 'no notes yet' },
      /^Session folder ready: MERQ3243\/Tutorials\/Week 04$/,
      '/units/MERQ3243/notes',
    ],
    [
      'propose_assignment_session',
      { unit_code: 'MERQ3243', name: 'Reflection', why: 'due soon' },
      /^Workspace ready: Reflection$/,
      '/units/MERQ3243/assessments',
    ],
  ])('a Yes to %s makes it in the notes folder', async (tool, input, result, href) => {
    const t = setup([
      { events: anthropicRound([{ tool, id: 'toolu_5', json: JSON.stringify(input) }], 'tool_use') },
      answer('Offered.'),
    ]);
    await t.a.ask('Set me up');
    expect(await t.a.acceptProposal('toolu_5')).toBe(href);
    expect(t.last<ProposalMessage>()).toMatchObject({ state: 'done', result: expect.stringMatching(result) });
  });

  it('reopens the card with the reason when the assessment has gone', async () => {
    const t = setup([
      {
        events: anthropicRound(
          [
            {
              tool: 'propose_assignment_session',
              id: 'toolu_6',
              json: JSON.stringify({ unit_code: 'MERQ3243', assessment_id: '9:9', why: 'w' }),
            },
          ],
          'tool_use',
        ),
      },
      answer('Offered.'),
    ]);
    await t.a.ask('Set me up');
    await t.a.acceptProposal('toolu_6');
    expect(t.last<ProposalMessage>()).toMatchObject({
      state: 'open',
      error: 'That assessment is not in your list any more',
    });
    t.a.dismissProposal('toolu_6');
    expect(t.last<ProposalMessage>().state).toBe('dismissed');
  });

  it('marks the scoped workspace from the chat, as an answer the transcript leaves out', async () => {
    const ws = await createAssignmentWorkspace('MERQ3243', 'Essay');
    const band = (label: string, points: number) => ({ label, points, description: `${label} work` });
    await writeVaultText(
      `${ws.dir}/rubric.md`,
      rubricToMarkdown({
        source: 'manual',
        unit: 'MERQ3243',
        totalPoints: 20,
        criteria: [{ id: 'r1', name: 'Structure', points: 20, bands: [band('D', 16), band('P', 10)] }],
      }),
    );
    const seen: string[] = [];
    const mark: NonNullable<ControllerDeps['mark']> = async (input, _signal, options) => {
      seen.push(`${input.workspaceDir} ${input.samples}`);
      if (!(await options?.consent?.('quick', [], 3))) throw new Error('declined');
      return { total: { low: 10, median: 12, high: 14.5, outOf: 20 }, model: 'claude-sonnet-5' } as never;
    };
    const t = setup([], { mark });
    t.a.setScope({ kind: 'project', unit: 'MERQ3243', dir: ws.dir, assessmentId: null });
    await vi.waitFor(() => expect(t.c.state().canMark).toBe(true));
    expect(t.c.state().projectFiles).toEqual(['draft.md']);
    expect(await t.a.markMyWork({ kind: 'draft' }, 'your draft', () => true)).toBe(true);
    expect(seen).toEqual([`${ws.dir} 3`]);
    expect(t.last<AiMessage>()).toMatchObject({
      text: 'Estimated 10 to 14.5 of 20 for your draft. Not a mark, not from your marker, and carries no weight.',
      mark: { target: 'your draft', state: 'done' },
    });
    expect(turnsForSaving(t.c.state().chat)).toEqual([]);
  });
});
