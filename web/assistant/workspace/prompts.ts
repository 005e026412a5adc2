// The workspace's focused questions (deliverables, angles, counterarguments, the marker's
// questions, a pasted rubric made criteria) and the one way they present its material: every
// part inside the untrusted fence.
import { htmlToPlainText } from '../../lib/html';
import type { Rubric } from '../../notes/rubric/model';
import { fenceExplanation, untrustedFence, type UntrustedFence } from '../agent/fence';
import { rubricAsText } from '../agent/scope';

export interface MaterialRubric {
  totalPoints: number;
  criteria: {
    name: string;
    description?: string;
    points: number;
    bands: { label: string; points: number; description: string }[];
  }[];
}

export interface WorkspaceMaterial {
  unit: string;
  assessment: string;
  brief: string;
  rubric: MaterialRubric | null;
  draft: string;
  /** The included files that have text. */
  files: { name: string; label: string; text: string }[];
}

export interface WorkspaceTextState {
  unit: string;
  assessment: string;
  /** Markdown or the platform's HTML. */
  brief: string;
  rubric: MaterialRubric | null;
  draft: string;
  files?: readonly { name: string; label?: string | null; text: string | null; include: boolean }[];
}

const looksLikeHtml = (text: string) => /<\/?[a-z][^>]*>/i.test(text);
const briefText = (brief: string) => (looksLikeHtml(brief) ? htmlToPlainText(brief) : brief.trim());

/** What a workspace question sends: the brief as text, the included files that carry text. */
export function workspaceContextText(state: WorkspaceTextState): WorkspaceMaterial {
  return {
    unit: state.unit,
    assessment: state.assessment,
    brief: briefText(state.brief),
    rubric: state.rubric,
    draft: state.draft.trim(),
    files: (state.files ?? [])
      .filter((f) => f.include && f.text?.trim())
      .map((f) => ({ name: f.name, label: f.label?.trim() || 'Included file', text: f.text! })),
  };
}

/** The sizes the student is shown: the brief's plain length, the rubric as JSON, the draft. */
export function workspaceContextSizes(state: WorkspaceTextState): {
  brief: number;
  rubric: number;
  draft: number;
} {
  const m = workspaceContextText(state);
  return {
    brief: m.brief.length,
    rubric: m.rubric ? JSON.stringify(m.rubric).length : 0,
    draft: m.draft.length,
  };
}

export function rubricPromptText(rubric: MaterialRubric): string {
  const lines = rubricAsText({ source: 'manual', unit: '', ...rubric } as Rubric)
    .split('\n')
    .slice(1);
  return [`Total ${rubric.totalPoints} points, ${rubric.criteria.length} criteria.`, ...lines].join('\n');
}

type Part = 'brief' | 'rubric' | 'files' | 'draft';

export function materialText(m: WorkspaceMaterial, parts: readonly Part[], fence: UntrustedFence): string {
  const out = [
    `Unit ${fence.inline(m.unit, 120)}. Assessment: ${fence.inline(m.assessment, 120)}.`,
    fenceExplanation(fence, 'workspace'),
  ];
  const add = (block: string) => block && out.push(block);
  if (parts.includes('brief')) add(fence.block('BRIEF', m.brief));
  if (parts.includes('rubric') && m.rubric) add(fence.block('RUBRIC', rubricPromptText(m.rubric)));
  if (parts.includes('files'))
    for (const f of m.files) add(fence.block(`FILE ${f.label}: ${f.name}`, f.text));
  if (parts.includes('draft')) add(fence.block('DRAFT', m.draft));
  return out.join('\n\n');
}

export function deliverablesPrompt(m: WorkspaceMaterial, fence = untrustedFence()): string {
  return [
    materialText(m, ['brief', 'rubric'], fence),
    'List every separate thing the student has to hand in or do for this assessment: each document, section, word count, format requirement, referencing style and submission step named in the brief.',
    "One line each, no numbering, no preamble, at most twelve lines. Quote the brief's own words where it is specific. If the brief does not say, do not invent it.",
  ].join('\n\n');
}

export type WorkspaceTask = 'angles' | 'counter' | 'marker';

export const workspaceTasks: Record<WorkspaceTask, string> = {
  angles:
    'Give five distinct angles this assessment could be argued from. One line each, sharpest first, and say in half a sentence what evidence each would need.',
  counter:
    "Give the five strongest counterarguments to the draft's current position, or to the obvious position if there is no draft yet. One line each, and one line on how to answer it.",
  marker:
    'You are the marker. List the eight questions you would ask of this work, in the order you would notice them, hardest first.',
};

export function workspaceTaskPrompt(
  m: WorkspaceMaterial,
  task: WorkspaceTask,
  fence = untrustedFence(),
): string {
  return [materialText(m, ['brief', 'rubric', 'files', 'draft'], fence), workspaceTasks[task]].join('\n\n');
}

export function rubricExtractionPrompt(
  unit: string,
  sourceName: string,
  pasted: string,
  fence = untrustedFence(),
): string {
  const shape =
    '{"totalPoints": number, "criteria": [{"name": string, "description": one sentence or "", "points": number, "bands": [{"label": "HD", "D", "C", "P", "F" or the rubric\'s own label, "points": number, "description": the band\'s wording}]}]}';
  return [
    `Unit ${fence.inline(unit, 120)}. The student pasted ${fence.inline(sourceName, 120)} that should contain a marking rubric.`,
    fenceExplanation(fence, 'workspace'),
    fence.block('RUBRIC TEXT', pasted),
    'Turn it into criteria and bands.',
    `Reply with one JSON object and nothing else, of this shape: ${shape}`,
    'Use the rubric\'s own wording and its own band labels. Do not invent criteria that are not in the text. If the text holds no rubric, reply with {"totalPoints": 0, "criteria": []}',
  ]
    .filter(Boolean)
    .join('\n\n');
}
