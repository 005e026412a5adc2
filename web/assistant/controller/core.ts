// What the chat controller's parts share: the facilities it is built on and its handle on the
// state, so asking can live in its own module.
import { readLocal } from '../../lib/storage';
import { vaultRoot } from '../../notes/location';
import { runAssistant, type RunOptions } from '../agent/loop';
import type { AgentMode } from '../agent/mode';
import type { AcceptDeps } from '../tools/accept';
import type { MarkingDeps } from './marking';
import type { AiMessage, AssistantState, ChatMessage, StudyView } from './types';

export const modeKey = 'lumora-assistant-mode';

export const noAiKeyText = 'Add your own AI key in Settings to ask about your units and notes.';
export const emptyQuestionText = "What's in this?";

export const flushMs = 40;
export const maxPictures = 4;
export const maxMemories = 12;

export interface ControllerDeps extends MarkingDeps {
  run: typeof runAssistant;
  runOptions?: RunOptions;
  now: () => Date;
  hasNotesFolder: () => Promise<boolean>;
  accept: Omit<AcceptDeps, 'findAssessment'>;
}

export const defaults = (): ControllerDeps => ({
  run: runAssistant,
  now: () => new Date(),
  hasNotesFolder: async () => (await vaultRoot().catch(() => null)) !== null,
  accept: { saveStudyBlock: null },
});

export const storedMode = (): AgentMode => (readLocal(modeKey) === 'deep' ? 'deep' : 'quick');

export const emptyAnswer = (mode: AgentMode): AiMessage => ({
  role: 'ai',
  text: '',
  thinking: '',
  trace: [],
  mode,
  streaming: true,
});

/** The controller's handle on its own state, lent to the modules it is made of. */
export interface ChatCore {
  deps: ControllerDeps;
  get: () => AssistantState;
  patch: (p: Partial<AssistantState>) => void;
  /** A patch after which the attachment count and the cited memories are worked out again. */
  withCounts: (p: Partial<AssistantState>) => void;
  replaceMessage: (index: number, next: ChatMessage) => void;
  study: () => StudyView;
  fence: () => string;
  offRecord: () => boolean;
  goOffRecord: () => void;
  setAbort: (controller: AbortController | null) => void;
  autoSave: () => Promise<void>;
  findAssessment: (id: string | null | undefined) => StudyView['assessments'][number] | null;
}
