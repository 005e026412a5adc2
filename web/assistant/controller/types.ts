// The chat controller's records and the value of `useAssistant`. The transcript, the assistant
// panel, the Vessa page and the companion read these; their key names are fixed.
import type { AgentMode, Focus } from '../agent/mode';
import type { Progress } from '../agent/progress';
import type { ChatScope, TraceEntry } from '../agent/request';
import type { CitationMark } from '../agent/loop';
import type { Artifact } from '../artifacts/model';
import type { ChatAttachment } from '../attachments/attachments';
import type { ChatSummary } from '../chats/chats';
import type { Project } from '../chats/projects';
import type { MemoryNote } from '../memory/notes';
import type { ConsentItem, MarkingResult } from '../marking/run';
import type { Proposal, ProposalState } from '../tools/proposals';

export type { ChatScope, Proposal, ProposalState };

/** What the student was looking at when they asked. */
export interface ChatContext {
  label?: string | null;
  unit?: string | null;
  week?: number | null;
  file?: { name: string; page?: number | null; text?: string | null } | null;
  notesExcerpt?: string | null;
}

export interface UserMessage {
  role: 'user';
  text: string;
  mode: AgentMode;
  images?: string[];
  attachments?: ChatAttachment[];
  context?: ChatContext;
}

export interface AiMessage {
  role: 'ai';
  text: string;
  thinking: string;
  trace: TraceEntry[];
  mode: AgentMode;
  streaming: boolean;
  model?: string;
  citations?: CitationMark[];
  memories?: string[];
  projectMemory?: number;
  artifacts?: { id: string; version: number }[];
  stopped?: true;
  /** A marking run from the chat; never saved in the transcript. */
  mark?: { target: string; state: 'working' | 'done' | 'error'; result?: MarkingResult };
  /** Ids of the memory notes the answer cited; the text has their tags removed. */
  cited?: string[];
}

export interface ErrorMessage {
  role: 'error';
  text: string;
  code?: 'no_key' | 'ai_off';
  cutOff?: true;
}

export interface ProposalMessage {
  role: 'proposal';
  proposal: Proposal;
  state: ProposalState;
  result?: string;
  href?: string | null;
  error?: string;
}

export type ChatMessage = UserMessage | AiMessage | ErrorMessage | ProposalMessage;

export type Pending = Progress | null;

export interface AskOptions {
  attachments?: ChatAttachment[];
  images?: string[];
  scope?: ChatScope;
  mode?: AgentMode;
  context?: ChatContext;
  focus?: Focus[];
  voice?: boolean;
  fromComposer?: boolean;
}

export interface ReceiveInput {
  scope?: ChatScope;
  context?: ChatContext;
  draft?: string;
  attachments?: ChatAttachment[];
}

export type MarkTarget = { kind: 'draft' } | { kind: 'file'; path: string };

/** Shown what a marking run would send; answers whether to go on. */
export type MarkConsent = (
  mode: AgentMode,
  items: ConsentItem[],
  samples: number,
) => Promise<boolean> | boolean;

/** Everything the controller holds; `useAssistant` reads it with the actions. */
export interface AssistantState {
  chat: ChatMessage[];
  pending: Pending;
  busy: boolean;
  live: boolean;
  mode: AgentMode;
  models: { quick: string; deep: string };
  incognito: boolean;
  incognitoBlocked: boolean;
  offRecord: boolean;
  history: ChatSummary[];
  historyError: string | null;
  conversationId: string;
  title: string;
  named: boolean;
  pinned: boolean;
  created: string;
  memories: MemoryNote[];
  memoryError: string | null;
  memoryDraft: MemoryNote | null;
  citedMemories: MemoryNote[];
  draft: string;
  pendingAttachments: ChatAttachment[];
  attachError: string | null;
  attachmentCount: number;
  context: ChatContext | null;
  scope: ChatScope;
  focus: Focus[];
  canMark: boolean;
  projectFiles: string[];
  projects: Project[];
  projectsError: string | null;
  project: Project | null;
  artifacts: Artifact[];
  openArtifact: string | null;
  openVersion: number | null;
  openDoc: unknown;
}

export interface AssistantActions {
  ask(text: string, options?: AskOptions): Promise<boolean>;
  stop(): void;
  /** Asks the last question again after a failed or stopped answer. */
  retry(): Promise<boolean>;
  setMode(mode: AgentMode): void;
  newChat(): Promise<void>;
  clear(): Promise<void>;
  resume(id: string): Promise<void>;
  removeChat(id: string): Promise<void>;
  refreshHistory(): Promise<void>;
  refreshMemories(): Promise<void>;
  refreshProjects(): Promise<void>;
  pinChat(id: string, pinned: boolean): Promise<void>;
  renameChat(id: string, name: string): Promise<void>;
  saveCurrentMemory(): Promise<MemoryNote>;
  editMemory(note: Omit<MemoryNote, 'path'>): Promise<MemoryNote>;
  removeMemory(id: string): Promise<void>;
  rememberMessage(index: number): Promise<MemoryNote>;
  setIncognito(on: boolean): void;
  acceptProposal(id: string): Promise<string | null>;
  dismissProposal(id: string): void;
  setDraft(text: string): void;
  addFiles(files: readonly File[]): Promise<void>;
  addPastedText(text: string): Promise<void>;
  removeAttachment(id: string): void;
  clearComposer(): void;
  clearContext(): void;
  receive(input: ReceiveInput): Promise<void>;
  showDoc(doc: unknown): void;
  setScope(scope: ChatScope): void;
  followScope(scope: ChatScope): void;
  clearScope(): void;
  setFocus(focus: Focus[]): void;
  markMyWork(target: MarkTarget, name: string, consent?: MarkConsent): Promise<boolean>;
  enterProject(project: Project | string | null): Promise<void>;
  /** Opens the artifact panel on an artifact (its latest version unless one is given). */
  openArtifactPanel(id: string, version?: number): void;
  openArtifactVersion(version: number): void;
  setOpenArtifact(id: string | null): void;
}

export type AssistantApi = AssistantState & AssistantActions;

/** What the controller reads of the study data. */
export interface StudyView {
  live: boolean;
  models: { quick: string | null; deep: string | null } | null;
  units: readonly { code: string }[];
  assessments: readonly {
    id: string;
    unit: string;
    name: string;
    due?: string | null;
    weight?: number | null;
    url?: string;
    ai?: string;
  }[];
}
