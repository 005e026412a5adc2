// What the conversation view reads of the chat controller, as plain steps: the transcript's
// source, the request another page queued, and the answer a spoken question got.
import type { AssistantRequest } from '../../shell/layout/assistantOpen';
import type { ChatScope } from '../agent/request';
import type { ChatAttachment } from '../attachments/attachments';
import { collapse } from '../chats/text';
import { attachmentSummary } from '../attachments/request';
import { kindPhrases, type Artifact } from '../artifacts/model';
import type { AssistantApi, ChatContext, ChatMessage, ReceiveInput } from '../controller';
import { proposalQuestion, visualAcceptLabel, type Proposal } from '../tools/proposals';
import type { TranscriptMessage, TranscriptSource } from '../transcript/source';

const text = (v: unknown) => (typeof v === 'string' && v.trim() ? v : null);
const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);

/** What a page's request to the assistant hands the controller. */
export function receiveInputOf(request: AssistantRequest): ReceiveInput {
  const input: ReceiveInput = {};
  const label = text(request.contextLabel) ?? text(request.label);
  const unit = text(request.unit);
  const week = num(request.week);
  const name = text(request.documentName);
  const excerpt = text(request.notesExcerpt);
  if (label || name || excerpt) {
    const context: ChatContext = { label: label ?? name };
    if (unit) context.unit = unit;
    if (week !== null) context.week = week;
    if (name) context.file = { name, page: num(request.page), text: text(request.pageText) };
    if (excerpt) context.notesExcerpt = excerpt;
    input.context = context;
  }
  const draft = text(request.draft) ?? text(request.text);
  if (draft) input.draft = draft;
  if (Array.isArray(request.attachments)) input.attachments = request.attachments as ChatAttachment[];
  const scope = request.scope as ChatScope | undefined;
  if (scope && typeof scope === 'object' && (scope.kind === 'unit' || scope.kind === 'project'))
    input.scope = scope;
  return input;
}

/** The transcript's messages: attachments shown with their chip summary. */
function shown(chat: readonly ChatMessage[]): TranscriptMessage[] {
  return chat.map((m) => {
    if (m.role !== 'user') return m as TranscriptMessage;
    return {
      ...m,
      context: m.context?.label ? { label: m.context.label } : null,
      attachments: m.attachments?.map((a) => ({ id: a.id, name: a.name, summary: attachmentSummary(a) })),
    };
  });
}

export function transcriptSourceOf(
  api: AssistantApi,
  o: {
    navigate: (path: string) => void;
    showAttachment?: (id: string) => void;
    renderMark?: TranscriptSource['renderMark'];
  },
): TranscriptSource {
  return {
    chat: shown(api.chat),
    pending: api.pending,
    incognito: api.incognito,
    memories: api.memories,
    artifacts: api.artifacts,
    openArtifact: api.openArtifactPanel,
    rememberMessage: api.rememberMessage,
    acceptProposal: api.acceptProposal,
    dismissProposal: api.dismissProposal,
    proposalQuestion: (p) => proposalQuestion(p as unknown as Proposal),
    proposalYes: (p) => (p.kind === 'visual' ? visualAcceptLabel(p as never) : undefined),
    showAttachment: o.showAttachment ? (a) => a.id && o.showAttachment!(a.id) : undefined,
    navigate: o.navigate,
    renderMark: o.renderMark,
  };
}

/** The answer to the student's latest turn with that text, as the spoken conversation follows it. */
export function answerToOf(
  chat: readonly ChatMessage[],
  question: string,
  busy: boolean,
  artifacts: readonly Artifact[] = [],
): {
  text: string;
  done: boolean;
  failed?: string | null;
  cutOff?: string | null;
  made?: string | null;
} | null {
  const q = collapse(question);
  let at = -1;
  for (let i = chat.length - 1; i >= 0; i--) {
    const m = chat[i];
    if (m.role === 'user' && collapse(m.text) === q) {
      at = i;
      break;
    }
  }
  if (at < 0) return null;
  let answer: Extract<ChatMessage, { role: 'ai' }> | null = null;
  for (const m of chat.slice(at + 1)) {
    if (m.role === 'user') break;
    if (m.role === 'ai' && !answer) answer = m;
    if (m.role === 'error')
      return answer?.text
        ? { text: answer.text, done: true, cutOff: m.text }
        : { text: '', done: true, failed: m.text };
  }
  if (!answer) return { text: '', done: false };
  const made = answer.artifacts?.length
    ? artifacts.find((a) => a.id === answer!.artifacts!.at(-1)!.id)
    : undefined;
  return {
    text: answer.text,
    done: !answer.streaming && !busy,
    ...(made ? { made: kindPhrases[made.kind] } : {}),
  };
}

/** The artifact to show beside a call: the one with the newest version made since the call began. */
export function callArtifact(
  artifacts: readonly Artifact[],
  since: number,
): { artifact: Artifact; version: number } | null {
  let best: { artifact: Artifact; version: number; at: number } | null = null;
  for (const a of artifacts)
    for (const v of a.versions) {
      const at = Date.parse(v.at);
      if (Number.isFinite(at) && at >= since && (!best || at >= best.at))
        best = { artifact: a, version: v.n, at };
    }
  return best ? { artifact: best.artifact, version: best.version } : null;
}
