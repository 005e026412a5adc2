// What the transcript reads of the chat controller: the messages on screen, the pending state,
// and the few actions its buttons call. The controller's value satisfies it; tests give a fake.
import type { ReactNode } from 'react';
import type { Artifact } from '../artifacts/model';
import type { CitedPassage } from './citations';

export interface TranscriptAttachment {
  id?: string;
  name: string;
  /** The chip's summary; null when the attachment's bytes are no longer available. */
  summary: string | null;
}

export interface UserMessage {
  role: 'user';
  text: string;
  mode?: 'quick' | 'deep';
  images?: string[];
  attachments?: TranscriptAttachment[];
  context?: { label: string } | null;
}

export interface AiMessage {
  role: 'ai';
  text: string;
  thinking: string;
  trace: { name: string; arg: string; summary: string }[];
  mode: 'quick' | 'deep';
  streaming: boolean;
  model?: string;
  citations?: (CitedPassage & { at: number })[];
  memories?: string[];
  projectMemory?: number;
  artifacts?: { id: string; version: number }[];
  stopped?: boolean;
  /** A marking run; the controller's area draws its status. */
  mark?: unknown;
}

export interface ErrorMessage {
  role: 'error';
  text: string;
  code?: string;
  cutOff?: boolean;
}

export interface ProposalRecord {
  id: string;
  kind: string;
  why: string;
  [key: string]: unknown;
}

export interface ProposalMessage {
  role: 'proposal';
  proposal: ProposalRecord;
  state: 'open' | 'working' | 'done' | 'dismissed';
  result?: string;
  href?: string;
  error?: string;
}

export type TranscriptMessage = UserMessage | AiMessage | ErrorMessage | ProposalMessage;

export interface PendingState {
  state: 'composing' | 'working' | 'searching';
  label: string;
}

export interface TranscriptSource {
  chat: readonly TranscriptMessage[];
  pending: PendingState | null;
  incognito: boolean;
  memories: readonly { id: string; topic: string }[];
  artifacts: readonly Artifact[];
  openArtifact: (id: string, version?: number) => void;
  rememberMessage: (index: number) => Promise<{ topic: string }>;
  acceptProposal: (id: string) => Promise<string | null | void>;
  dismissProposal: (id: string) => void;
  /** The card's question (ending in "?") and its Yes label, by the proposal's kind. */
  proposalQuestion: (proposal: ProposalRecord) => string;
  proposalYes?: (proposal: ProposalRecord) => string | undefined;
  /** Opens an attachment beside the chat. */
  showAttachment?: (attachment: TranscriptAttachment) => void;
  /** Goes to an in-app path the transcript has checked. */
  navigate: (path: string) => void;
  /** Draws a marking answer's status. */
  renderMark?: (mark: unknown) => ReactNode;
}
