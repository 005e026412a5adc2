/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Rubric } from '../../notes/rubric/model';
import { rubricToMarkdown } from '../../notes/rubric/file';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { createAssignmentWorkspace } from '../../notes/workspaces';
import { saveMarkingRun } from '../../notes/workspaces/marking';
import { anthropicRound, scriptedStream, type ScriptedRound } from '../agent/testing/scriptedRounds';
import type { RunOptions } from '../agent/loop';
import { readAiUseLog, setAppDataFiles } from '../aiUse/log';
import { setIncognito } from '../chats/incognito';
import { reloadAiPolicy, setAiForUnit, setAiRule } from '../policy';
import type { ProviderId, ProvidersStatus } from '../providers';
import { combineSamples, quoteVerified, readSample, type SampleScore } from './estimate';
import { cancelMarking, markingState, startMarking } from './jobs';
import {
  estimateSummary,
  gradingFacts,
  markingCriteriaRows,
  markingNote,
  markingRunInputOf,
  percentRangeText,
  weakestCriteria,
} from './present';
import { clampSamples, markingNotice, markWork, NotSent, type MarkingOptions } from './run';
import { markWorkspace } from './workspaceRun';

const band = (label: string, points: number) => ({ label, points, description: `${label} work` });
const rubric: Rubric = {
  source: 'manual',
  unit: 'MERQ3243',
  totalPoints: 20,
  criteria: [
    { id: 'r1', name: 'Structure', points: 10, bands: [band('D', 8), band('C', 6.5), band('P', 5)] },
    { id: 'r2', name: 'Critical analysis', points: 10, bands: [band('D', 8), band('C', 6.5), band('P', 5)] },
  ],
};
const work =
  '# Essay\n\nThe results show a steady rise over the decade, and the data reveal a clear trend towards renewables.';

const status = (active: ProviderId): ProvidersStatus => ({
  active,
  selected: active,
  providers: [{ id: active, hasKey: true, model: null }],
});

const reply = (levels: [string, number][], quote = 'the results show a steady rise') =>
  '```json\n' +
  JSON.stringify({
    criteria: levels.map(([level, points], i) => ({
      criterionId: `C${i + 1}`,
      level,
      points,
      quotes: [quote, 'not in the work at all'],
      reason: `Reason ${i + 1}`,
      nextLevel: `Next ${i + 1}?`,
    })),
  }) +
  '\n```';
const round = (text: string): ScriptedRound => ({ events: anthropicRound([{ text }], 'end_turn') });

function setup(rounds: ScriptedRound[], provider: ProviderId = 'anthropic') {
  const stream = scriptedStream(rounds);
  const run: RunOptions = {
    providersStatus: async () => status(provider),
    modelSettings: async () => ({}),
    hasCanvas: async () => false,
    hasVault: async () => false,
    university: () => null,
  };
  const options: MarkingOptions = {
    workspace: { unit: 'MERQ3243', name: 'Essay' },
    rubric,
    brief: 'Write an essay.',
    draft: work,
    run,
  };
  return { ...stream, run, options };
}

const draftInput = (samples = 3) => ({
  workspaceDir: 'MERQ3243/Assignments/Essay',
  target: { kind: 'draft' as const },
  samples,
});

describe('reading and combining samples', () => {
  const s = (criterionId: string, level: string, points: number, quotes: string[] = []): SampleScore => ({
    criterionId,
    level,
    points,
    quotes,
    reason: '',
    nextLevel: '',
  });

  it.each([
    [9, 5],
    [0, 1],
    [2.7, 2],
    [undefined, 3],
  ])('samples %s become %i', (n, to) => expect(clampSamples(n)).toBe(to));

  it('reads fenced, bare and aliased replies, and nothing from prose', () => {
    expect(readSample(reply([['D', 8]]), rubric.criteria)[0]).toMatchObject({
      criterionId: 'r1',
      level: 'D',
      points: 8,
    });
    const bare = 'Here: [{"name": "critical ANALYSIS", "band": "c", "evidence": ["x y z"], "fix": "How?"}]';
    expect(readSample(bare, rubric.criteria)).toEqual([
      { criterionId: 'r2', level: 'C', points: 6.5, quotes: ['x y z'], reason: '', nextLevel: 'How?' },
    ]);
    // Points over the maximum are clamped; the level follows the points when it names no band.
    expect(
      readSample(
        '{"criteria":[{"id":"r1","level":"great","points":"14"},{"id":"r1","points":1}]}',
        rubric.criteria,
      ),
    ).toEqual([{ criterionId: 'r1', level: 'D', points: 10, quotes: [], reason: '', nextLevel: '' }]);
    expect(readSample('I think it is a strong essay overall.', rubric.criteria)).toEqual([]);
  });

  it.each([
    ['the results show ... a clear trend', true],
    ['The results “show” a steady rise', true],
    ['a clear trend ... the results show', false],
    ['trend', false],
    ['renewables.', false],
  ])('the quote %j is verified: %s', (quote, ok) => expect(quoteVerified(quote, work)).toBe(ok));

  it('D, D and C give D with agreement 2/3 and no disagreement', () => {
    const { criteria, total } = combineSamples(
      rubric.criteria.slice(0, 1),
      [[s('r1', 'D', 8)], [s('r1', 'D', 8)], [s('r1', 'C', 6.5)]],
      work,
      10,
    );
    expect(criteria[0]).toMatchObject({ level: 'D', agreement: 2 / 3, low: 6.5, median: 8, high: 8 });
    expect(criteria[0].caveats).not.toContain('The samples disagreed on the level.');
    expect(total).toEqual({ low: 6.5, median: 8, high: 8, outOf: 10 });
  });

  it('D, C and P tie and the lower average wins, with the caveat; an unscored criterion widens the range', () => {
    const { criteria, total } = combineSamples(
      rubric.criteria,
      [[s('r1', 'D', 8)], [s('r1', 'C', 6.5)], [s('r1', 'P', 5, ['the data reveal a clear trend'])]],
      work,
      20,
    );
    expect(criteria[0]).toMatchObject({ level: 'P', median: 6.5, lowConfidence: true });
    expect(criteria[0].caveats).toContain('The samples disagreed on the level.');
    expect(criteria[0].evidence).toEqual([{ quote: 'the data reveal a clear trend', verified: true }]);
    expect(criteria[1]).toMatchObject({ level: 'Not marked', low: 0, high: 10, lowConfidence: true });
    expect(total).toEqual({ low: 5, median: 6.5, high: 18, outOf: 20 });
  });
});

describe('a marking run over scripted streams', () => {
  it('sends the first sample alone, then the rest together, and combines what it can read', async () => {
    const t = setup([
      round(
        reply([
          ['D', 8],
          ['C', 6.5],
        ]),
      ),
      round('Sorry, I will describe it in words instead.'),
      round(
        reply([
          ['D', 8],
          ['C', 7],
        ]),
      ),
    ]);
    const seen: string[] = [];
    const result = await markWork(draftInput(), {
      ...t.options,
      onProgress: (p) => seen.push(`${p.stage} ${p.done}/${p.total}`),
    });
    expect(seen).toEqual(['reading 0/3', 'sampling 0/3', 'sampling 1/3', 'sampling 2/3', 'sampling 3/3']);
    expect(result.samples).toBe(2);
    expect(result.model).toBe('claude-sonnet-5');
    expect(result.criteria[0]).toMatchObject({
      level: 'D',
      agreement: 1,
      evidence: [{ quote: 'the results show a steady rise', verified: true }],
    });
    expect(result.criteria[1].caveats).toContain(
      'It is about content or reasoning, which a model cannot check for correctness.',
    );
    expect(result.total).toEqual({ low: 14.5, median: 14.8, high: 15, outOf: 20 });

    const [first] = t.sent;
    expect(first.body.tools).toBeUndefined();
    const blocks = first.body.messages[0].content as Record<string, unknown>[];
    const doc = blocks.find((b) => b.type === 'document')!;
    expect(doc).toMatchObject({ title: 'Marking material', cache_control: { type: 'ephemeral' } });
    expect((doc.source as { data: string }).data).toMatch(
      /^Unit MERQ3243\. Assessment: Essay\. The work is draft\.md\.\n\n<<<BRIEF /,
    );
    expect((doc.source as { data: string }).data).toContain(
      'C2. Critical analysis (10 points)\n  Levels, highest first:\n  - D, 8 points: D work',
    );
  });

  it('fails when no reply can be read, before sending on an empty draft, and quietly when declined', async () => {
    const prose = setup([round('no json'), round('still none')]);
    await expect(markWork(draftInput(2), prose.options)).rejects.toThrow(
      "None of the marker's replies could be read. Try again.",
    );

    const empty = setup([]);
    await expect(markWork(draftInput(), { ...empty.options, draft: '---\na: 1\n---\n  ' })).rejects.toThrow(
      'draft.md is empty. Write in it, or pick a file in the folder to mark.',
    );
    const declined = setup([]);
    let items: string[] = [];
    await expect(
      markWork(draftInput(), {
        ...declined.options,
        consent: (_mode, shown) => {
          items = shown.map((i) => i.label);
          return false;
        },
      }),
    ).rejects.toBeInstanceOf(NotSent);
    expect(items).toEqual(['draft.md', 'The brief', 'The rubric, 2 criteria', 'How to mark it']);
    expect(empty.sent.length + declined.sent.length).toBe(0);
  });

  it('leaves out the criteria the platform does not score, and follows its grading', async () => {
    const t = setup([round(reply([['D', 8]]))]);
    const result = await markWork(draftInput(1), {
      ...t.options,
      canvas: undefined,
      workspace: { unit: 'MERQ3243', name: 'Essay', canvasCourseId: '11', canvasId: '22' },
      readPlatform: async () => ({
        rubric: null,
        ignored: ['r2'],
        scale: { pointsPossible: 10, gradingType: 'pass_fail', hidePoints: false },
      }),
    });
    expect(result.criteria.map((c) => c.id)).toEqual(['r1']);
    expect(result.scale).toMatchObject({ denominator: 10, source: 'rubric', percentConvertible: false });
    expect(gradingFacts(result.scale)).toBe('Canvas grades it pass or fail.');
    expect(gradingFacts({ ...result.scale, gradingType: 'percent', unitWeight: 30 })).toBe(
      'Canvas grades it out of 10 points, shown as a percentage. Worth 30% of the unit.',
    );
  });

  it('names the company the work really goes to', () => {
    expect(markingNotice('anthropic')).toBe(
      "Marking sends this work, the brief and the rubric to Anthropic's Claude API. Nothing is kept by Lumora beyond the run you choose to save.",
    );
    expect(markingNotice('openai')).toContain("to OpenAI's GPT API.");
    expect(markingNotice('gemini')).toContain("to Google's Gemini API.");
    expect(markingNotice(null)).toContain('to your AI provider.');
  });
});

describe('a workspace run', () => {
  let vault: TestVault;
  let dir: string;
  beforeEach(async () => {
    vault = openTestVault();
    setAppDataFiles({ read: async () => null, write: async () => undefined });
    reloadAiPolicy();
    const ws = await createAssignmentWorkspace('MERQ3243', 'Essay', { id: '11:22', name: 'Essay' });
    dir = ws.dir;
    vault.put(`${dir}/draft.md`, work);
    vault.put(`${dir}/rubric.md`, rubricToMarkdown(rubric));
  });
  afterEach(() => {
    vault.cleanup();
    setAppDataFiles(null);
    setIncognito(false);
    localStorage.clear();
    reloadAiPolicy();
  });

  it('is marked, logged in ai-use.md and saved as a run', async () => {
    const t = setup([
      round(
        reply([
          ['D', 8],
          ['C', 6.5],
        ]),
      ),
    ]);
    const result = await markWorkspace(
      { workspaceDir: dir, target: { kind: 'draft' }, samples: 1 },
      undefined,
      { run: t.run },
    );
    expect(result.unlogged).toBeUndefined();
    const log = await readAiUseLog({ id: '11:22', workspaceDir: dir });
    expect(log.map((e) => [e.model, e.purpose])).toEqual([
      ['claude-sonnet-5', 'check my draft against the rubric'],
    ]);

    const summary = estimateSummary(
      rubric,
      markingCriteriaRows(result),
      weakestCriteria(result).map((c) => c.nextLevel),
    );
    expect(summary).toMatchObject({ estimatedTotal: 14.5, totalPoints: 20, band: 'C' });
    const saved = await saveMarkingRun(dir, markingRunInputOf(result, summary));
    const text = readFileSync(join(vault.vault, saved.path), 'utf8');
    expect(text).toContain('| Estimated total | 14.5 / 20 |');
    expect(text).toContain('## 2. Critical analysis');
    expect(percentRangeText(result.total.low, result.total.high, 20)).toBe('Credit');
    expect(markingNote({ unit: 'MERQ3243', name: 'Essay' }, summary, new Date(2025, 2, 7))).toContain(
      "\n# Estimated mark, 7 Mar 2025\n\nEstimated 14.5 of 20, band C. Vessa's read of the rubric, not a mark.\n\n## r1 · D\n- points: 8\n",
    );
  });

  it.each([
    ['the unit is off', () => setAiForUnit('merq3243', false), 'AI is turned off for this unit.'],
    [
      'the assessment forbids AI',
      () => setAiRule('11:22', 'not-allowed'),
      'This assessment does not allow AI.',
    ],
  ])('sends nothing when %s', async (_case, block, text) => {
    block();
    const t = setup([]);
    await expect(
      markWorkspace({ workspaceDir: dir, target: { kind: 'draft' } }, undefined, { run: t.run }),
    ).rejects.toMatchObject({
      message: text,
      code: 'ai_off',
    });
    expect(t.sent).toHaveLength(0);
  });

  it.each([['../Other/draft.md'], ['/etc/passwd'], ['  '], ['files/../../x.md']])(
    'refuses to mark %j, which is not in the folder',
    async (path) => {
      const t = setup([]);
      await expect(
        markWorkspace({ workspaceDir: dir, target: { kind: 'file', path } }, undefined, { run: t.run }),
      ).rejects.toThrow('That file is not in this project folder.');
      expect(t.sent).toHaveLength(0);
    },
  );

  it('marks a file of the folder by its text, and says when it has none', async () => {
    vault.put(`${dir}/files/final.md`, work);
    vault.put(`${dir}/files/scan.pdf`, '%PDF-1.4');
    const t = setup([
      round(
        reply([
          ['D', 8],
          ['C', 6.5],
        ]),
      ),
    ]);
    const result = await markWorkspace(
      { workspaceDir: dir, target: { kind: 'file', path: `${dir}/files/final.md` }, samples: 1 },
      undefined,
      { run: t.run },
    );
    expect(result.criteria[0].evidence).toHaveLength(1);
    expect(JSON.stringify(t.sent[0].body)).toContain('The work is final.md.');
    await expect(
      markWorkspace({ workspaceDir: dir, target: { kind: 'file', path: 'files/scan.pdf' } }, undefined, {
        run: t.run,
      }),
    ).rejects.toThrow('Lumora could not read any text in scan.pdf.');
  });

  it('writes no log while incognito is on', async () => {
    setIncognito(true);
    const t = setup([
      round(
        reply([
          ['D', 8],
          ['C', 6.5],
        ]),
      ),
    ]);
    await markWorkspace({ workspaceDir: dir, target: { kind: 'draft' }, samples: 1 }, undefined, {
      run: t.run,
    });
    expect(await readAiUseLog({ id: '11:22', workspaceDir: dir })).toEqual([]);
  });

  it('keeps a job per workspace: a second start while running is refused, and a stop ends it without an error', async () => {
    const t = setup([{ events: anthropicRound([{ text: '{' }], 'end_turn').slice(0, 2), ending: 'held' }]);
    const key = dir;
    const first = startMarking(
      key,
      { workspaceDir: dir, target: { kind: 'draft' }, samples: 1 },
      { run: t.run },
    );
    await new Promise((r) => setTimeout(r, 30));
    expect(markingState(key)?.running).toBe(true);
    expect(
      await startMarking(key, { workspaceDir: dir, target: { kind: 'draft' } }, { run: t.run }),
    ).toBeNull();
    cancelMarking(key);
    expect(await first).toBeNull();
    expect(markingState(key)).toMatchObject({ running: false, error: null, result: null });
  });
});
