// What the assistant lends: the side panel, the avatar button and glyph, No-AI mode, its memory
// and the providers status. Without them the sidebar has no Vessa group and the J shortcut does nothing.
import type { ComponentType, RefObject } from 'react';

export interface AssistantSheetProps {
  open: boolean;
  onClose: () => void;
  progress: number;
  anchor: RefObject<HTMLElement | null>;
}

export interface VessaButtonProps {
  open: boolean;
  onToggle: (anchor: HTMLElement | null) => void;
  onPage: boolean;
  ref?: RefObject<HTMLButtonElement | null>;
}

/** One memory note of the Memory folder. */
export interface MemoryRecord {
  id: string;
  topic: string;
  units: string[];
  updated?: string | null;
  established: string[];
  openThreads: string[];
}

/** One saved conversation of the Chats folder, as read. */
export interface SavedChat {
  title: string;
  units: string[];
  updated?: string | null;
  turns: { role: string; text: string }[];
}

/** What the assistant's context gives the Memory settings. */
export interface AssistantMemory {
  memories: MemoryRecord[];
  history: { id: string }[];
  incognito: boolean;
  setIncognito: (on: boolean) => void;
  refreshMemories: () => Promise<unknown>;
  refreshHistory: () => Promise<unknown>;
}

/** One use of AI on an assessment, as its log keeps it. */
export interface AiUseEntry {
  /** ISO time. */
  when: string;
  model: string;
  provider?: string | null;
  purpose: string;
  excerpt?: string | null;
}

/** An assignment workspace, as the notes folder lists them per unit. */
export interface AssignmentWorkspace {
  path: string;
  name: string;
  folder: string;
  assignmentId?: string | number | null;
}

/** The last known AI providers status, as far as the frame reads it. */
export interface ProvidersStatusView {
  active: string | null;
}

export interface AssistantSlots {
  AssistantSheet?: ComponentType<AssistantSheetProps>;
  VessaButton?: ComponentType<VessaButtonProps>;
  VessaNavIcon?: ComponentType<{ className?: string }>;
  isNoAiMode?: () => boolean;
  useAiPolicy?: () => { noAi: boolean };
  /** The assistant's context; throws outside its provider. */
  useAssistant?: () => AssistantMemory;
  /** The page-wide incognito flag, for the launch default. */
  setIncognito?: (on: boolean) => void;
  readChat?: (id: string) => Promise<SavedChat>;
  deleteMemory?: (id: string) => Promise<void>;
  deleteChat?: (id: string) => Promise<void>;
  /** True for the error of memory and chat files, whose message is a sentence for the student. */
  isMemoryError?: (error: unknown) => boolean;
  /** The AI-use entries of an assessment, oldest first, as the AI-use log of Settings lists them. */
  readLoggedAiUse?: (assessment: {
    id: string;
    name: string;
    workspaceDir?: string | null;
  }) => Promise<AiUseEntry[]>;
  loggedAiStatement?: (
    /** With its id, so uses made while incognito can be counted in. */
    assessment: { id: string; name: string; unit: string },
    entries: readonly AiUseEntry[],
    options: { appendix: boolean },
  ) => string;
  findWorkspace?: (
    assessment: { id: string; name: string; unit: string },
    workspaces: readonly AssignmentWorkspace[],
  ) => AssignmentWorkspace | null | undefined;
  /** Opens the assistant with a question (Today's starter questions); absent, they do not show. */
  askAssistant?: (text: string) => void;
  /** The providers status store: its status and whether it has loaded from the back end yet. */
  getProvidersStatus?: () => { status: ProvidersStatusView | null; loaded: boolean };
  subscribeProvidersStatus?: (listener: () => void) => () => void;
  /** The provider table's default models, or null for an unknown provider. */
  providerDefaultModels?: (provider: string) => { quick: string; deep: string } | null;
}
