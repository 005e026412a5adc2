/// <reference types="node" />
import { render, renderHook } from '@testing-library/react';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openTestVault, type TestVault } from '../../notes/testing/testVault';
import { parseWorkspaceState } from '../../notes/workspaces/state';
import { anthropicRound, scriptedStream } from '../agent/testing/scriptedRounds';
import type { RunOptions } from '../agent/loop';
import { reloadAiPolicy, setAiRule, setNoAiMode } from '../policy';
import type { ProviderId } from '../providers';
import { askConsent, consentStore } from './consent';
import { useWorkspace, WorkspaceContext, workspaceOutsideText } from './context';
import { askForWorkspace, noAiHereText } from './runner';
import {
  assessmentOfWorkspace,
  modelForMode,
  openWorkspaceFor,
  useWorkspaceAi,
  workspaceTargetOf,
} from './routines';
import { storedStateFromUi, uiStateFromStored } from './ui';

const ws = (over: Partial<Parameters<typeof assessmentOfWorkspace>[0]> = {}) => ({
  unit: 'ABCD1234',
  name: 'Essay',
  title: 'Essay',
  dir: 'ABCD1234/Assignments/Essay',
  canvasId: null,
  canvasCourseId: null,
  ...over,
});

beforeEach(() => {
  localStorage.clear();
  reloadAiPolicy();
});

describe("a workspace's assessment and AI target", () => {
  const assessments = [
    { id: '11:22', unit: 'ABCD1234', name: 'Report' },
    { id: 'm1', unit: 'ABCD1234', name: 'essay ' },
    { id: '33', unit: 'WXYZ1234', name: 'Essay' },
  ];
  it.each([
    ['the whole linked id', ws({ canvasId: '22', canvasCourseId: '11' }), '11:22'],
    ['the assignment part alone', ws({ canvasId: '22' }), '11:22'],
    ['the name, in any case, within the unit', ws(), 'm1'],
    ['nothing in another unit', ws({ unit: 'QQQQ1111' }), null],
  ])('is found by %s', (_name, w, id) => expect(assessmentOfWorkspace(w, assessments)?.id ?? null).toBe(id));

  it("logs under the assessment, or the folder's own id without one", () => {
    expect(workspaceTargetOf(ws(), { id: 'm1', name: 'Essay one' }).log).toEqual({
      id: 'm1',
      name: 'Essay one',
      workspaceDir: 'ABCD1234/Assignments/Essay',
    });
    expect(workspaceTargetOf(ws(), null)).toEqual({
      unit: 'ABCD1234',
      assessmentId: null,
      log: {
        id: 'folder-ABCD1234/Assignments/Essay',
        name: 'Essay',
        workspaceDir: 'ABCD1234/Assignments/Essay',
      },
    });
  });

  it("follows the policy live: the assessment's rule blocks, No-AI mode hides", () => {
    const wrapper = ({ children }: { children: React.ReactNode }) => (
      <WorkspaceContext.Provider value={{ workspace: ws({ canvasId: '22', canvasCourseId: '11' }) }}>
        {children}
      </WorkspaceContext.Provider>
    );
    const { result, rerender } = renderHook(() => useWorkspaceAi(), { wrapper });
    expect(result.current.blocked).toBeNull();
    setAiRule('11:22', 'not-allowed');
    rerender();
    expect(result.current.blocked).toBe('This assessment does not allow AI.');
    setNoAiMode(true);
    rerender();
    expect(result.current).toMatchObject({
      hidden: true,
      blocked: 'No-AI mode is on. Turn it off in Settings to use AI.',
    });
  });

  it('fails outside its provider', () => {
    const Probe = () => (useWorkspace(), null);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow(workspaceOutsideText);
  });
});

it('keeps the page state through its stored form, the rubric never stored', () => {
  const stored = parseWorkspaceState(
    JSON.stringify({
      include: { 'files/a.pdf': true, 'files/b.pdf': false },
      labels: { 'files/b.pdf': 'Reading' },
      outline: [{ id: 'o1', title: 'Intro', target: 200 }],
      markTarget: { kind: 'file', rel: 'files/a.pdf' },
    }),
  );
  const ui = uiStateFromStored(stored);
  expect(ui.fileState).toEqual({
    'files/a.pdf': { include: true },
    'files/b.pdf': { include: false, label: 'Reading' },
  });
  const back = storedStateFromUi({
    ...ui,
    rubric: { source: 'manual', unit: '', totalPoints: 1, criteria: [] },
  });
  expect(back).toEqual({ ...stored, include: { 'files/a.pdf': true } });
  expect(back).not.toHaveProperty('rubric');
});

describe('the model of a mode', () => {
  const status =
    (active: ProviderId, model: string | null = null) =>
    async () => ({
      active,
      selected: active,
      providers: [{ id: active, hasKey: true, model }],
    });
  it('is the pinned model, else the mode setting on Anthropic, else the provider default', async () => {
    expect(
      await modelForMode('deep', {
        providersStatus: status('anthropic', 'claude-pinned'),
        modelSettings: async () => ({}),
      }),
    ).toBe('claude-pinned');
    expect(
      await modelForMode('deep', {
        providersStatus: status('anthropic'),
        modelSettings: async () => ({ deepModel: 'claude-deep-x' }),
      }),
    ).toBe('claude-deep-x');
    expect(
      await modelForMode('quick', {
        providersStatus: status('openai'),
        modelSettings: async () => ({ quickModel: 'claude-x' }),
      }),
    ).not.toBe('claude-x');
  });
});

describe('the one runner', () => {
  const target = { unit: 'ABCD1234', assessmentId: 'm1', log: { id: 'm1', name: 'Essay', workspaceDir: '' } };
  const ask = {
    label: 'Angles',
    purpose: 'think of angles for the task',
    prompt: 'Go',
    mode: 'quick' as const,
    items: [{ kind: 'brief' as const, label: 'The brief', characters: 40 }],
    target,
  };
  const run = (provider: ProviderId): RunOptions => ({
    providersStatus: async () => ({
      active: provider,
      selected: provider,
      providers: [{ id: provider, hasKey: true, model: null }],
    }),
    modelSettings: async () => ({}),
    hasCanvas: async () => false,
    hasVault: async () => false,
    university: () => null,
  });

  it('asks the student, naming the company the work goes to, and sends nothing when refused', async () => {
    const stream = scriptedStream([]);
    const consent = vi.fn(async () => false);
    expect(await askForWorkspace(ask, undefined, { ...run('openai'), consent })).toEqual({
      ok: false,
      error: null,
    });
    expect(consent).toHaveBeenCalledWith({
      to: 'OpenAI',
      purpose: 'think of angles for the task',
      items: ask.items,
    });
    expect(stream.sent).toHaveLength(0);
  });

  it('sends nothing where the assessment forbids AI, even after consent', async () => {
    const stream = scriptedStream([]);
    setAiRule('m1', 'not-allowed');
    expect(await askForWorkspace(ask, undefined, { ...run('anthropic'), consent: async () => true })).toEqual(
      { ok: false, error: null },
    );
    expect(stream.sent).toHaveLength(0);
  });

  it('answers the missing-key sentence without a provider', async () => {
    expect(
      await askForWorkspace(ask, undefined, {
        providersStatus: async () => ({ active: null, selected: null, providers: [] }),
      }),
    ).toEqual({ ok: false, error: noAiHereText });
  });

  it('streams the answer when agreed', async () => {
    const stream = scriptedStream([{ events: anthropicRound([{ text: 'Five angles' }], 'end_turn') }]);
    const got = await askForWorkspace(ask, undefined, { ...run('anthropic'), consent: async () => true });
    expect(got).toMatchObject({ ok: true, text: 'Five angles' });
    expect(stream.sent).toHaveLength(1);
  });

  it('lets a newer question decline the one still open', async () => {
    const first = askConsent({ to: 'Anthropic', purpose: 'a', items: [] });
    const second = askConsent({ to: 'Anthropic', purpose: 'b', items: [] });
    expect(await first).toBe(false);
    consentStore.get()!.answer(true);
    expect(await second).toBe(true);
    expect(consentStore.get()).toBeNull();
  });
});

describe('opening a workspace for an assessment', () => {
  let t: TestVault;
  afterEach(() => t?.cleanup());
  it("brings a platform assignment's brief and rubric, and opens without them when the platform fails", async () => {
    t = openTestVault();
    const record = {
      description: '<p>Write <b>2,000</b> words.</p>',
      points_possible: 20,
      rubric: [
        {
          id: '_1',
          description: 'Argument',
          points: 20,
          ratings: [{ id: 'r', description: 'HD', points: 20 }],
        },
      ],
    };
    const asked: string[] = [];
    const made = await openWorkspaceFor(
      { id: '11:22', unit: 'ABCD1234', name: 'Essay' },
      async (p) => (asked.push(p), record),
    );
    expect(asked).toEqual(['courses/11/assignments/22']);
    expect(made.canvasId).toBe('22');
    const rubric = readFileSync(join(t.vault, made.dir, 'rubric.md'), 'utf8');
    expect(rubric).toMatch(/## Argument/);
    expect(readFileSync(join(t.vault, made.dir, 'brief.md'), 'utf8')).toMatch(/2,000/);
    const offline = await openWorkspaceFor({ id: '11:33', unit: 'ABCD1234', name: 'Quiz' }, async () => {
      throw new Error('offline');
    });
    expect(offline.name).toBe('Quiz');
  });
});
