// A marking run: the same strict-marker request sent as several samples, the first alone so its
// cached material serves the rest, then combined into an estimate. The workspace run adds the
// AI-use check before anything is sent and the log entry after.
import type { ContentBlock } from '../adapters/events';
import { AssistantError, noKeyText } from '../agent/errors';
import { untrustedFence } from '../agent/fence';
import { runAssistant, type RunOptions } from '../agent/loop';
import { modeOf, type AgentMode } from '../agent/mode';
import { chooseRoute } from '../agent/prepare';
import { ToolRegistry } from '../agent/tools';
import { aiToolPublishers, type ProviderId } from '../providers';
import { documentText } from '../workspace/documentText';
import { bodyOf } from '../../notes/workspaces/drafts';
import { readWorkspace } from '../../notes/workspaces/read';
import type { Rubric, RubricCriterion } from '../../notes/rubric/model';
import {
  combineSamples,
  type MarkedCriterion,
  type MarkingTotal,
  type SampleScore,
  readSample,
} from './estimate';
import { platformMarking } from './platform';
import { markingPrompt } from './prompt';

export type MarkTarget = { kind: 'draft' } | { kind: 'file'; path: string };

export interface MarkingInput {
  workspaceDir: string;
  target: MarkTarget;
  samples?: number;
}

export interface ConsentItem {
  kind: 'draft' | 'file' | 'brief' | 'rubric' | 'task';
  label: string;
  characters: number;
}

export interface MarkingProgress {
  stage: 'reading' | 'sampling';
  done: number;
  total: number;
}

export interface PlatformScale {
  pointsPossible?: number | null;
  gradingType?: string | null;
  hidePoints?: boolean;
  unitWeight?: number | null;
}

export interface MarkingOptions {
  deep?: boolean;
  workspace?: {
    unit: string;
    name: string;
    title?: string;
    canvasCourseId?: string | null;
    canvasId?: string | null;
  };
  rubric?: Rubric | null;
  brief?: string;
  draft?: string;
  /** What the platform says of the assignment's grading; read from the platform when not given. */
  canvas?: PlatformScale | null;
  readPlatform?: typeof platformMarking;
  consent?: (mode: AgentMode, items: ConsentItem[], samples: number) => Promise<boolean> | boolean;
  onProgress?: (p: MarkingProgress) => void;
  onUsed?: (model: string) => Promise<void> | void;
  /** The run loop's facilities (the stream command, the providers status). */
  run?: RunOptions;
}

export interface MarkingScale {
  denominator: number;
  source: 'rubric' | 'points_possible';
  percentConvertible: boolean;
  hidePoints: boolean;
  gradingType?: string;
  pointsPossible?: number;
  unitWeight?: number;
}

export interface MarkingResult {
  criteria: MarkedCriterion[];
  total: MarkingTotal;
  scale: MarkingScale;
  samples: number;
  rubricSource: string;
  generatedAt: string;
  model: string;
  route: 'own_key';
  provider: ProviderId;
  /** The log warning, when the use could not be logged. */
  unlogged?: string;
}

export const notSentText = 'Nothing was sent.';

/** The student declined: nothing went out. */
export class NotSent extends Error {
  constructor() {
    super(notSentText);
    this.name = 'NotSent';
  }
}

export const noRubricText = 'This project has no rubric with criteria yet. Add one on the Brief tab first.';
export const emptyDraftText = 'draft.md is empty. Write in it, or pick a file in the folder to mark.';
export const notInFolderText = 'That file is not in this project folder.';
export const unreadableRepliesText = "None of the marker's replies could be read. Try again.";

export const clampSamples = (n: number | undefined): number =>
  Math.min(5, Math.max(1, Math.floor(Number.isFinite(n) ? (n as number) : 3)));

export function markingRequestText(target: MarkTarget): string {
  return target.kind === 'draft' ? 'check my draft against the rubric' : 'check my work against the rubric';
}

/** Where marking sends the work: the company of the provider the request really goes to. */
export function markingNotice(provider: ProviderId | null | undefined): string {
  const where = provider
    ? `${aiToolPublishers[provider].publisher}'s ${aiToolPublishers[provider].name} API`
    : 'your AI provider';
  return `Marking sends this work, the brief and the rubric to ${where}. Nothing is kept by Lumora beyond the run you choose to save.`;
}

function scaleOf(
  criteria: readonly RubricCriterion[],
  rubric: Rubric,
  canvas: PlatformScale | null,
): MarkingScale {
  const sum = Math.round(criteria.reduce((n, c) => n + c.points, 0) * 10) / 10;
  const rubricTotal =
    criteria.length === rubric.criteria.length && rubric.totalPoints > 0 ? rubric.totalPoints : sum;
  const possible = canvas?.pointsPossible ?? null;
  const denominator = rubricTotal > 0 ? rubricTotal : possible && possible > 0 ? possible : 0;
  const hidePoints = canvas?.hidePoints === true;
  const grading = canvas?.gradingType ?? undefined;
  const weight = canvas?.unitWeight;
  return {
    denominator,
    source: rubricTotal > 0 ? 'rubric' : 'points_possible',
    percentConvertible: denominator > 0 && !hidePoints && grading !== 'pass_fail' && grading !== 'not_graded',
    hidePoints,
    ...(grading ? { gradingType: grading } : {}),
    ...(possible !== null ? { pointsPossible: possible } : {}),
    ...(typeof weight === 'number' && Number.isFinite(weight) && weight > 0 ? { unitWeight: weight } : {}),
  };
}

async function workOf(input: MarkingInput, draft: string): Promise<{ name: string; text: string }> {
  if (input.target.kind === 'draft') {
    const text = bodyOf(draft).trim();
    if (!text) throw new AssistantError(emptyDraftText, 400);
    return { name: 'draft.md', text };
  }
  const dir = input.workspaceDir.replace(/\/+$/, '');
  let rel = input.target.path.trim();
  if (rel.startsWith(`${dir}/`)) rel = rel.slice(dir.length + 1);
  if (!rel || rel.startsWith('/') || rel.split('/').includes('..'))
    throw new AssistantError(notInFolderText, 400);
  const name = rel.split('/').pop()!;
  const got = await documentText(`${dir}/${rel}`);
  if (!got?.text.trim())
    throw new AssistantError(
      `Lumora could not read any text in ${name}.${got?.note ? ` ${got.note}` : ''}`,
      422,
    );
  return { name, text: got.text.trim() };
}

const aborted = (signal?: AbortSignal) => {
  if (signal?.aborted) throw signal.reason ?? new DOMException('The request was aborted', 'AbortError');
};

// A marker answers from the material alone: it is offered no tools.
const noTools = new ToolRegistry();

export async function markWork(
  input: MarkingInput,
  options: MarkingOptions = {},
  signal?: AbortSignal,
): Promise<MarkingResult> {
  const samples = clampSamples(input.samples);
  let provider: ProviderId;
  try {
    provider = (await chooseRoute(options.run)).provider;
  } catch {
    throw new AssistantError(`${noKeyText} to mark your work.`, 400);
  }
  const mode: AgentMode = options.deep ? 'deep' : 'quick';
  options.onProgress?.({ stage: 'reading', done: 0, total: samples });

  let { workspace, rubric, brief, draft } = options;
  if (!workspace || rubric === undefined || brief === undefined || draft === undefined) {
    const ws = await readWorkspace(input.workspaceDir);
    workspace ??= {
      unit: ws.unit,
      name: ws.name,
      title: ws.title,
      canvasCourseId: ws.canvasCourseId,
      canvasId: ws.canvasId,
    };
    if (rubric === undefined) rubric = ws.rubricData;
    brief ??= ws.brief;
    draft ??= ws.draft;
  }
  const work = await workOf(input, draft ?? '');
  aborted(signal);
  let canvas = options.canvas ?? null;
  let ignored: string[] = [];
  if (options.canvas === undefined && workspace.canvasCourseId && workspace.canvasId) {
    const read = await (options.readPlatform ?? platformMarking)(
      workspace.canvasCourseId,
      workspace.canvasId,
      workspace.unit,
    ).catch(() => null);
    canvas = read?.scale ?? null;
    ignored = read?.ignored ?? [];
  }
  aborted(signal);
  const criteria = (rubric?.criteria ?? []).filter((c) => !ignored.includes(c.id));
  if (!rubric || !criteria.length) throw new AssistantError(noRubricText, 400);
  const scale = scaleOf(criteria, rubric, canvas);

  const fence = untrustedFence();
  const briefText = bodyOf(brief ?? '').trim();
  const prompt = markingPrompt(
    {
      unit: workspace.unit,
      assessment: workspace.title || workspace.name,
      workName: work.name,
      brief: briefText,
      work: work.text,
    },
    criteria,
    fence,
  );
  if (options.consent) {
    const items: ConsentItem[] = [
      { kind: input.target.kind, label: work.name, characters: work.text.length },
      ...(briefText ? [{ kind: 'brief' as const, label: 'The brief', characters: briefText.length }] : []),
      { kind: 'rubric', label: `The rubric, ${criteria.length} criteria`, characters: prompt.sizes.rubric },
      { kind: 'task', label: 'How to mark it', characters: prompt.head.length + prompt.task.length },
    ];
    if (!(await options.consent(mode, items, samples))) throw new NotSent();
  }
  aborted(signal);

  const content: ContentBlock[] = [
    { type: 'text', text: prompt.head },
    {
      type: 'document',
      source: { type: 'text', media_type: 'text/plain', data: prompt.material },
      title: 'Marking material',
      cache_control: { type: 'ephemeral' },
    },
    { type: 'text', text: prompt.task },
  ];
  const ask = () =>
    runAssistant({ messages: [{ role: 'user', content }], mode: modeOf(mode) }, undefined, signal, {
      ...options.run,
      tools: noTools,
    });

  options.onProgress?.({ stage: 'sampling', done: 0, total: samples });
  const kept: SampleScore[][] = [];
  let model = '';
  let firstError: unknown = null;
  let done = 0;
  const settle = (r: PromiseSettledResult<Awaited<ReturnType<typeof ask>>>) => {
    done++;
    options.onProgress?.({ stage: 'sampling', done, total: samples });
    if (r.status === 'rejected') {
      firstError ??= r.reason;
      return;
    }
    const scores = readSample(r.value.text, criteria);
    if (!scores.length) return;
    kept.push(scores);
    model ||= r.value.model;
  };
  settle(
    await ask().then(
      (value) => ({ status: 'fulfilled', value }) as const,
      (reason) => ({ status: 'rejected', reason }) as const,
    ),
  );
  aborted(signal);
  if (samples > 1) {
    const rest = await Promise.allSettled(Array.from({ length: samples - 1 }, ask));
    rest.forEach(settle);
  }
  aborted(signal);
  if (!kept.length) {
    if (firstError) throw firstError;
    throw new AssistantError(unreadableRepliesText, 502);
  }
  const combined = combineSamples(criteria, kept, work.text, scale.denominator);
  await options.onUsed?.(model);
  return {
    ...combined,
    scale,
    samples: kept.length,
    rubricSource: rubric.source === 'extracted' ? 'file' : rubric.source,
    generatedAt: new Date().toISOString(),
    model,
    route: 'own_key',
    provider,
  };
}
