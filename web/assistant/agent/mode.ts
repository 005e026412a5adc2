// Quick and deep: which model, how much effort and how long an answer, and which questions need
// the deep one.

export type AgentMode = 'quick' | 'deep';

export interface ModelMode {
  model: string;
  effort: 'low' | 'high';
  maxTokens: number;
  setting: 'quickModel' | 'deepModel';
}

export const modelModes: Record<AgentMode, ModelMode> = {
  quick: { model: 'claude-sonnet-5', effort: 'low', maxTokens: 16000, setting: 'quickModel' },
  deep: { model: 'claude-opus-5', effort: 'high', maxTokens: 64000, setting: 'deepModel' },
};

/** Anything but "deep" is quick. */
export const modeOf = (mode: unknown): AgentMode => (mode === 'deep' ? 'deep' : 'quick');

export type ModelSettings = Partial<Record<'quickModel' | 'deepModel', string | null | undefined>>;

/** The mode's setting when it names a model, else the mode's default. */
export function modelOfMode(mode: unknown, settings: ModelSettings | null | undefined): string {
  const m = modelModes[modeOf(mode)];
  const set = settings?.[m.setting];
  return typeof set === 'string' && set.trim() ? set.trim() : m.model;
}

const words = (list: string) => new RegExp(`\\b(?:${list})\\b`, 'i');

const deepWords = words(
  [
    'explain why',
    'how come',
    'prove',
    'derive',
    'derivation',
    'compare',
    'contrast',
    'critique',
    'critically',
    'evaluate',
    'analy[sz]e',
    'analysis',
    'argue',
    'argument',
    'step[ -]by[ -]step',
    'in depth',
    'work through',
    'walk me through',
    'what if',
    'trade(?: off|-off|off)s?',
    'strengths and weaknesses',
    'pros and cons',
  ].join('|'),
);

const projectDeepWords = words('my draft|draft|rubric|feedback|improve|marker|criteria|criterion');

/** "deep" for long or demanding questions, and for work on a draft inside a project. */
export function chooseMode(question: string, scope?: { kind: string } | null): AgentMode {
  const q = question.trim();
  if (q.length > 600 || deepWords.test(q)) return 'deep';
  if (scope?.kind === 'project' && projectDeepWords.test(q)) return 'deep';
  return 'quick';
}

export type Focus = 'notes' | 'canvas';

const notesWords = words('my notes?|the notes|notes say|i wrote|i noted|my summary');
const canvasWords = words(
  'canvas|announcements?|modules?|due|deadlines?|marks?|grades?|submitted|submission|extension',
);

/** Where the question itself asks Vessa to look first. */
export function focusOfQuestion(question: string): Focus[] {
  const out: Focus[] = [];
  if (notesWords.test(question)) out.push('notes');
  if (canvasWords.test(question)) out.push('canvas');
  return out;
}
