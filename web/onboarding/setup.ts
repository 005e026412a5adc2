// The first-run setup: its steps, the stored progress and the rules for resuming and opening it.

export const setupSteps = ['welcome', 'canvas', 'study', 'notes', 'ai', 'finish'] as const;
export type SetupStep = (typeof setupSteps)[number];

export const stepNames: Record<SetupStep, string> = {
  welcome: 'welcome',
  canvas: 'Canvas',
  study: 'timetable',
  notes: 'notes folder',
  ai: 'AI',
  finish: 'finish',
};

export const stepTitles: Record<SetupStep, string> = {
  welcome: 'Welcome',
  canvas: 'Canvas',
  study: 'Timetable',
  notes: 'Notes folder',
  ai: 'AI',
  finish: 'Finish',
};

export const isSkippable = (step: SetupStep): boolean => step !== 'finish';

export type SetupConnection = 'canvas' | 'timetable' | 'notes' | 'ai';

export const setupConnections: readonly {
  id: SetupConnection;
  label: string;
  step: SetupStep;
  missingWithout: string;
}[] = [
  {
    id: 'canvas',
    label: 'Canvas',
    step: 'canvas',
    missingWithout: 'Units, deadlines and marks stay empty until Canvas is connected.',
  },
  {
    id: 'timetable',
    label: 'Timetable',
    step: 'study',
    missingWithout: 'The calendar shows only due dates until a timetable is added.',
  },
  {
    id: 'notes',
    label: 'Notes folder',
    step: 'notes',
    missingWithout: 'Notes stay read-only until a folder is set.',
  },
  {
    id: 'ai',
    label: 'AI',
    step: 'ai',
    missingWithout: 'Everything except Vessa, rubric checks and flashcards still works.',
  },
];

export interface OnboardingRecord {
  version: number;
  startedAt: string | null;
  completedAt: string | null;
  lastStep: SetupStep | null;
  skipped: SetupStep[];
}

export const emptyOnboarding = (): OnboardingRecord => ({
  version: 3,
  startedAt: null,
  completedAt: null,
  lastStep: null,
  skipped: [],
});

export const isSetupStep = (value: unknown): value is SetupStep =>
  typeof value === 'string' && (setupSteps as readonly string[]).includes(value);

const inOrder = (steps: Iterable<SetupStep>): SetupStep[] => {
  const set = new Set(steps);
  return setupSteps.filter((s) => set.has(s));
};

function mapOldName(name: unknown, version: number): unknown {
  if (typeof name !== 'string') return name;
  if (version >= 3) return name;
  if (version <= 1 && ['claude', 'canvas', 'notes', 'timetable', 'notyet'].includes(name)) return 'welcome';
  if (name === 'connect') return 'ai';
  return name;
}

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

export function parseOnboarding(value: unknown): OnboardingRecord {
  if (!value || typeof value !== 'object' || Array.isArray(value)) return emptyOnboarding();
  const raw = value as Record<string, unknown>;
  const version = typeof raw.version === 'number' && Number.isFinite(raw.version) ? raw.version : 3;
  const skipped = Array.isArray(raw.skipped)
    ? inOrder(raw.skipped.map((s) => mapOldName(s, version)).filter(isSetupStep))
    : [];
  const last = mapOldName(raw.lastStep, version);
  return {
    version,
    startedAt: text(raw.startedAt),
    completedAt: text(raw.completedAt),
    lastStep: isSetupStep(last) ? last : null,
    skipped,
  };
}

export const nextStep = (step: SetupStep): SetupStep =>
  setupSteps[Math.min(setupSteps.indexOf(step) + 1, setupSteps.length - 1)];
export const previousStep = (step: SetupStep): SetupStep =>
  setupSteps[Math.max(setupSteps.indexOf(step) - 1, 0)];

export function resumeStep(record: OnboardingRecord): SetupStep {
  if (record.completedAt) return 'finish';
  const reached = setupSteps.filter((s) => s === record.lastStep || record.skipped.includes(s));
  return reached.length ? nextStep(reached[reached.length - 1]) : 'welcome';
}

export interface SetupLive {
  desktop: boolean;
  canvas: boolean;
  claude: boolean;
  ai: boolean;
  vault: string | null;
  models: unknown;
  timetable: boolean;
}

export const offlineLive = (desktop: boolean, timetable: boolean): SetupLive => ({
  desktop,
  canvas: false,
  claude: false,
  ai: false,
  vault: null,
  models: null,
  timetable,
});

export function isConnected(connection: SetupConnection, live: SetupLive): boolean {
  switch (connection) {
    case 'ai':
      return live.ai;
    case 'canvas':
      return live.canvas;
    case 'notes':
      return !!live.vault;
    case 'timetable':
      return live.timetable;
  }
}

export function shouldOpenWizard(record: OnboardingRecord, live: SetupLive): boolean {
  if (!live.desktop || record.completedAt) return false;
  return !setupConnections.some((c) => isConnected(c.id, live));
}

export interface SetupState {
  step: SetupStep;
  skipped: SetupStep[];
  resolved: SetupStep[];
  startedAt: string | null;
  completedAt: string | null;
  ready: boolean;
}

export const initialSetupState: SetupState = {
  step: 'welcome',
  skipped: [],
  resolved: [],
  startedAt: null,
  completedAt: null,
  ready: false,
};

export type SetupAction =
  | { type: 'hydrate'; record: OnboardingRecord; now: string }
  | { type: 'resolve'; step: SetupStep }
  | { type: 'skip'; step: SetupStep }
  | { type: 'goto'; step: SetupStep }
  | { type: 'back' }
  | { type: 'complete'; now: string }
  | { type: 'restart'; now: string };

export function setupReducer(state: SetupState, action: SetupAction): SetupState {
  switch (action.type) {
    case 'hydrate': {
      const step = resumeStep(action.record);
      const before = setupSteps.slice(0, setupSteps.indexOf(step));
      return {
        step,
        resolved: before.filter((s) => !action.record.skipped.includes(s)),
        skipped: [...action.record.skipped],
        startedAt: action.record.startedAt ?? action.now,
        completedAt: action.record.completedAt,
        ready: true,
      };
    }
    case 'resolve':
      return {
        ...state,
        skipped: state.skipped.filter((s) => s !== action.step),
        resolved: inOrder([...state.resolved, action.step]),
        step: nextStep(action.step),
      };
    case 'skip':
      if (!isSkippable(action.step)) return state;
      return {
        ...state,
        skipped: inOrder([...state.skipped, action.step]),
        resolved: state.resolved.filter((s) => s !== action.step),
        step: nextStep(action.step),
      };
    case 'goto':
      return { ...state, step: action.step };
    case 'back':
      return { ...state, step: previousStep(state.step) };
    case 'complete':
      return { ...state, step: 'finish', completedAt: action.now };
    case 'restart':
      return {
        ...state,
        step: 'welcome',
        skipped: [],
        resolved: [],
        completedAt: null,
        startedAt: state.startedAt ?? action.now,
      };
    default:
      return state;
  }
}

export function toOnboardingRecord(state: SetupState): OnboardingRecord {
  const reached = setupSteps.filter((s) => state.resolved.includes(s) || state.skipped.includes(s));
  return {
    version: 3,
    startedAt: state.startedAt,
    completedAt: state.completedAt,
    lastStep: reached.length ? reached[reached.length - 1] : null,
    skipped: inOrder(state.skipped),
  };
}

export type StepStatus = 'current' | 'skipped' | 'done' | 'todo';

export function stepStatus(
  step: SetupStep,
  state: Pick<SetupState, 'step' | 'skipped' | 'resolved'>,
): StepStatus {
  if (state.step === step) return 'current';
  if (state.skipped.includes(step)) return 'skipped';
  if (state.resolved.includes(step)) return 'done';
  return 'todo';
}

export const stepLabel = (step: SetupStep): string =>
  `Step ${setupSteps.indexOf(step) + 1} of ${setupSteps.length}, ${stepNames[step]}`;

export function skipNote(connections: readonly SetupConnection[], place: string): string {
  const missing = connections.map((id) => setupConnections.find((c) => c.id === id)?.missingWithout ?? '');
  const later = connections.length > 1 ? 'You can set them up later in' : 'You can set it up later in';
  return `${missing.join(' ')} ${later} ${place}.`;
}

/** The step a `step` query parameter names, or null for anything else. */
export function stepFromParam(value: string | null): SetupStep | null {
  if (value === null) return null;
  if (isSetupStep(value)) return value;
  const aliases: Record<string, SetupStep> = {
    timetable: 'study',
    connect: 'canvas',
    'canvas-feed': 'canvas',
    claude: 'ai',
    key: 'ai',
  };
  return aliases[value] ?? setupConnections.find((c) => c.id === value)?.step ?? null;
}
