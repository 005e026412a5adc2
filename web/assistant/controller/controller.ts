// The chat controller: the one owner of the conversation with Vessa in the main window. It is a
// plain store with operations; the provider makes one and hands the study data in.
import { createStore } from '../../lib/store';
import { readLocal, removeLocal, writeLocal } from '../../lib/storage';
import { messageOf } from '../../lib/errorText';
import { fenceTag } from '../agent/fence';
import { modelModes } from '../agent/mode';
import type { ChatScope } from '../agent/request';
import { latestVersion, type Artifact } from '../artifacts/model';
import { forgetAttachments } from '../attachments/attachments';
import { listChats, readChat } from '../chats/chats';
import { deleteConversation, reopenConversation, saveConversation } from '../chats/conversation';
import { isIncognito, setIncognito as setIncognitoFlag, subscribeIncognito } from '../chats/incognito';
import { listProjects, projectScopeOf, type Project } from '../chats/projects';
import { chatTitle, collapse } from '../chats/text';
import { distilChat, distilMessage } from '../memory/distil';
import { deleteMemory, editMemory, listMemories, saveMemory, type MemoryNote } from '../memory/notes';
import { addProjectMemory } from '../memory/projectMemory';
import { makeAsk } from './ask';
import { makeComposer } from './composer';
import { makeOffers } from './offers';
import { defaults, emptyAnswer, modeKey, storedMode, type ChatCore, type ControllerDeps } from './core';
import { markFromChat, projectFacts } from './marking';
import {
  artifactsWithTurns,
  newConversationId,
  saveSignature,
  turnsForSaving,
  unitsMentioned,
} from './transcript';
import type {
  AssistantActions,
  AssistantState,
  ChatMessage,
  MarkConsent,
  MarkTarget,
  StudyView,
  UserMessage,
} from './types';

export { emptyQuestionText, modeKey, noAiKeyText, type ControllerDeps } from './core';
export { notAskedText, stillAnsweringText } from './offers';
export { partlyAttachedText } from './composer';

export const carriedChatKey = 'lumora-assistant-carried-chat';

export interface ChatController {
  state: () => AssistantState;
  subscribe: (listener: () => void) => () => void;
  actions: AssistantActions;
  setStudy(study: StudyView): void;
  /** Loads the lists and distils a chat left open when the app last closed. */
  start(): Promise<void>;
}

const noneScope: ChatScope = { kind: 'none' };

export function scopeKey(scope: ChatScope): string {
  if (scope.kind === 'none') return 'none';
  if (scope.kind === 'unit') return `unit:${scope.unit}:${scope.week ?? ''}:${scope.assessmentId ?? ''}`;
  return `project:${scope.dir}`;
}

export function createChatController(over: Partial<ControllerDeps> = {}): ChatController {
  const deps: ControllerDeps = { ...defaults(), ...over };
  let study: StudyView = { live: false, models: null, units: [], assessments: [] };

  const fresh = (): Pick<
    AssistantState,
    | 'chat'
    | 'conversationId'
    | 'title'
    | 'named'
    | 'pinned'
    | 'created'
    | 'artifacts'
    | 'openArtifact'
    | 'openVersion'
    | 'openDoc'
    | 'pendingAttachments'
    | 'context'
    | 'attachError'
    | 'citedMemories'
  > => ({
    chat: [],
    conversationId: newConversationId(deps.now()),
    title: 'New chat',
    named: false,
    pinned: false,
    created: deps.now().toISOString(),
    artifacts: [],
    openArtifact: null,
    openVersion: null,
    openDoc: null,
    pendingAttachments: [],
    context: null,
    attachError: null,
    citedMemories: [],
  });

  const store = createStore<AssistantState>(() => ({
    ...fresh(),
    pending: null,
    busy: false,
    live: false,
    mode: storedMode(),
    models: { quick: modelModes.quick.model, deep: modelModes.deep.model },
    incognito: isIncognito(),
    incognitoBlocked: false,
    offRecord: isIncognito(),
    history: [],
    historyError: null,
    memories: [],
    memoryError: null,
    memoryDraft: null,
    draft: '',
    attachmentCount: 0,
    scope: noneScope,
    focus: [],
    canMark: false,
    projectFiles: [],
    projects: [],
    projectsError: null,
    project: null,
  }));
  const get = store.get;
  const patch = (p: Partial<AssistantState>) => store.set({ ...get(), ...p });

  // Per chat, outside the state: whether it is off the record, its fence, what was last saved.
  let chatOffRecord = isIncognito();
  let fence = fenceTag();
  let savedSignature = '';
  let savedSinceDistil = false;
  let abort: AbortController | null = null;

  const offRecord = () => isIncognito() || chatOffRecord;
  const syncFlags = () => patch({ incognito: isIncognito(), offRecord: offRecord() });
  const sentCount = () =>
    get().chat.reduce((n, m) => n + (m.role === 'user' ? (m.attachments?.length ?? 0) : 0), 0);
  const pendingPaths = () =>
    get()
      .pendingAttachments.map((a) => a.vaultPath ?? '')
      .join('\n');
  const withCounts = (p: Partial<AssistantState>) => {
    const before = pendingPaths();
    patch(p);
    patch({ attachmentCount: sentCount() + get().pendingAttachments.length, citedMemories: cited() });
    // A file attached in a project is copied into its folder, which the file list then shows.
    if (pendingPaths() !== before && get().scope.kind === 'project') void refreshProjectFiles();
  };
  const cited = (): MemoryNote[] => {
    const ids: string[] = [];
    for (const m of get().chat)
      if (m.role === 'ai') for (const id of m.cited ?? []) if (!ids.includes(id)) ids.push(id);
    return ids.map((id) => get().memories.find((n) => n.id === id)).filter((n): n is MemoryNote => !!n);
  };

  function goOffRecord() {
    chatOffRecord = true;
    if (readLocal(carriedChatKey) === get().conversationId) removeLocal(carriedChatKey);
    syncFlags();
  }

  const findAssessment = (id: string | null | undefined) =>
    id ? (study.assessments.find((a) => a.id === id) ?? null) : null;

  // However incognito is turned on (here, in Settings, at launch), a chat with messages goes off
  // the record; turning it off only clears the notice.
  let wasIncognito = isIncognito();
  subscribeIncognito(() => {
    const on = isIncognito();
    if (on === wasIncognito) return;
    wasIncognito = on;
    if (on && get().chat.length) goOffRecord();
    if (!on) patch({ incognitoBlocked: false });
    syncFlags();
  });

  // ---- saving and distilling

  async function autoSave(): Promise<void> {
    const s = get();
    if (s.busy) return;
    const turns = turnsForSaving(s.chat);
    if (turns.length < 2) return;
    const signature = saveSignature(s.conversationId, turns);
    if (signature === savedSignature) return;
    if (offRecord()) {
      savedSignature = signature;
      if (isIncognito()) patch({ incognitoBlocked: true });
      return;
    }
    savedSignature = signature;
    try {
      const folder = s.scope.kind === 'project' ? s.scope.dir : null;
      await saveConversation(
        {
          id: s.conversationId,
          title: s.named ? s.title : chatTitle(turns),
          units: unitsMentioned(
            turns,
            study.units.map((u) => u.code),
          ),
          created: s.created,
          updated: deps.now().toISOString(),
          turns,
          project: s.project?.id ?? null,
          projectFolder: folder,
          pinned: s.pinned,
          named: s.named,
        },
        artifactsWithTurns(s.chat, s.artifacts),
      );
      savedSinceDistil = true;
      writeLocal(carriedChatKey, s.conversationId);
      if (!s.named) patch({ title: chatTitle(turns) });
      await refreshHistory();
    } catch (e) {
      patch({ historyError: messageOf(e) });
    }
  }

  async function distilCurrent(): Promise<void> {
    const s = get();
    const turns = turnsForSaving(s.chat);
    if (!savedSinceDistil || offRecord() || turns.length < 2) return;
    try {
      const draft = distilChat(
        turns,
        study.units.map((u) => u.code),
        s.conversationId,
        deps.now(),
      );
      await saveMemory(draft, deps.now());
      if (s.project && draft.established.length) await addProjectMemory(s.project, draft.established);
      savedSinceDistil = false;
      await refreshMemories();
    } catch {
      // Distilling is a courtesy; the chat itself is saved.
    }
  }

  // ---- lists

  async function refreshHistory() {
    try {
      patch({ history: await listChats(), historyError: null });
    } catch (e) {
      patch({ history: [], historyError: messageOf(e) });
    }
  }
  async function refreshMemories() {
    try {
      patch({ memories: await listMemories(), memoryError: null });
      withCounts({});
    } catch (e) {
      patch({ memories: [], memoryError: messageOf(e) });
    }
  }
  async function refreshProjects() {
    try {
      patch({ projects: await listProjects(), projectsError: null });
    } catch (e) {
      patch({ projects: [], projectsError: messageOf(e) });
    }
  }

  // ---- asking: its own module, over the controller's core
  const core: ChatCore = {
    deps,
    get,
    patch,
    withCounts,
    replaceMessage,
    study: () => study,
    fence: () => fence,
    offRecord,
    goOffRecord,
    setAbort: (c) => (abort = c),
    autoSave,
    findAssessment,
  };
  const ask = makeAsk(core);

  function replaceMessage(index: number, next: ChatMessage) {
    const chat = [...get().chat];
    chat[index] = next;
    patch({ chat });
  }

  // ---- chats

  const busy = () => get().busy;

  function resetChat() {
    forgetAttachments(get().pendingAttachments.map((a) => a.id));
    chatOffRecord = isIncognito();
    fence = fenceTag();
    savedSignature = '';
    savedSinceDistil = false;
    withCounts({ ...fresh() });
    syncFlags();
  }

  async function newChat() {
    if (busy()) return;
    await distilCurrent();
    if (busy()) return;
    resetChat();
  }

  async function enterProject(project: Project | string | null) {
    if (busy()) return;
    let p: Project | null = null;
    if (typeof project === 'string') p = get().projects.find((x) => x.id === project) ?? null;
    else p = project;
    if (p && !get().projects.some((x) => x.id === p!.id)) patch({ projects: [...get().projects, p] });
    await distilCurrent();
    resetChat();
    patch({ project: p, scope: p ? (projectScopeOf(p) as ChatScope) : noneScope });
    await refreshProjectFiles();
  }

  async function resume(id: string) {
    if (busy()) return;
    const opened = await reopenConversation(id, undefined).catch(() => null);
    if (!opened || busy()) return;
    const { chat, artifacts, attachments } = opened;
    if (chat.id !== get().conversationId) {
      await distilCurrent();
      chatOffRecord = isIncognito();
    }
    if (busy()) return;
    const project = chat.project ? (get().projects.find((p) => p.id === chat.project) ?? null) : null;
    // A chat without a project keeps the scope, unless that scope is a Vessa project's.
    const current = get().scope;
    const scope: ChatScope = project
      ? (projectScopeOf(project) as ChatScope)
      : current.kind === 'project' && current.vessa
        ? noneScope
        : current;
    const messages: ChatMessage[] = [];
    let answer = 0;
    chat.turns.forEach((t, i) => {
      if (t.role === 'user') {
        const read = attachments.get(i) ?? [];
        messages.push({
          role: 'user',
          text: t.text,
          mode: get().mode,
          ...(read.length ? { attachments: read } : {}),
        });
      } else {
        const made = artifacts.flatMap((a) =>
          a.versions.filter((v) => v.turn === answer).map((v) => ({ id: a.id, version: v.n })),
        );
        messages.push({
          ...emptyAnswer(get().mode),
          text: t.text,
          streaming: false,
          ...(made.length ? { artifacts: made } : {}),
        });
        answer++;
      }
    });
    forgetAttachments(get().pendingAttachments.map((a) => a.id));
    fence = fenceTag();
    savedSignature = saveSignature(chat.id, turnsForSaving(messages));
    savedSinceDistil = false;
    withCounts({
      ...fresh(),
      chat: messages,
      conversationId: chat.id,
      created: chat.created,
      title: chat.title,
      named: chat.named,
      pinned: chat.pinned,
      project,
      scope,
      artifacts,
    });
    syncFlags();
    await refreshProjectFiles();
  }

  async function renameChat(id: string, name: string) {
    const clean = collapse(name).slice(0, 80).trim();
    if (!clean) throw new Error('Give the chat a name');
    if (id === get().conversationId) {
      patch({ title: clean, named: true });
      savedSignature = '';
      await autoSave();
      return;
    }
    const chat = await readChat(id);
    if (!chat) return;
    await saveConversation({ ...chat, title: clean, named: true }, []);
    await refreshHistory();
  }

  async function pinChat(id: string, pinned: boolean) {
    if (id === get().conversationId) {
      patch({ pinned });
      savedSignature = '';
      await autoSave();
      return;
    }
    const chat = await readChat(id);
    if (!chat) return;
    await saveConversation({ ...chat, pinned }, []);
    await refreshHistory();
  }

  async function removeChat(id: string) {
    await deleteConversation(id);
    if (id === get().conversationId) resetChat();
    await refreshHistory();
  }

  // ---- proposals, and the composer's attachments: their own modules
  const { acceptProposal, dismissProposal } = makeOffers(core, ask);
  const { addFiles, addPastedText, receive } = makeComposer(core);

  // ---- memory

  async function saveCurrentMemory(): Promise<MemoryNote> {
    const turns = turnsForSaving(get().chat);
    if (turns.length < 2) throw new Error('There is nothing to distil yet');
    const note = await saveMemory(
      distilChat(
        turns,
        study.units.map((u) => u.code),
        get().conversationId,
        deps.now(),
      ),
    );
    await refreshMemories();
    return note;
  }

  async function rememberMessage(index: number): Promise<MemoryNote> {
    const m = get().chat[index];
    if (!m || (m.role !== 'ai' && m.role !== 'user') || !m.text.trim())
      throw new Error('There is nothing in that message to remember');
    const before =
      m.role === 'ai' ? [...get().chat.slice(0, index)].reverse().find((x) => x.role === 'user') : null;
    const draft = distilMessage(
      m.text,
      before?.role === 'user' ? before.text : null,
      study.units.map((u) => u.code),
      get().conversationId,
      deps.now(),
    );
    const note = await saveMemory(draft);
    const p = get().project;
    if (p && draft.established.length) await addProjectMemory(p, draft.established).catch(() => {});
    await refreshMemories();
    return note;
  }

  // ---- project files and marking

  async function refreshProjectFiles() {
    const scope = get().scope;
    if (scope.kind !== 'project') {
      patch({ canMark: false, projectFiles: [] });
      return;
    }
    const facts = await projectFacts(scope.dir).catch(() => ({ canMark: false, files: [] as string[] }));
    patch({ canMark: facts.canMark, projectFiles: facts.files });
  }

  async function markMyWork(target: MarkTarget, name: string, consent?: MarkConsent): Promise<boolean> {
    const scope = get().scope;
    if (scope.kind !== 'project' || !get().canMark || busy()) return false;
    return markFromChat({
      scope,
      target,
      name,
      consent,
      deps,
      known: findAssessment(scope.assessmentId),
      offRecord,
      state: get,
      patch: (p) => withCounts(p),
      runOptions: deps.runOptions,
    });
  }

  // ---- the rest of the actions

  const actions: AssistantActions = {
    ask,
    stop: () => abort?.abort(new DOMException('Stopped', 'AbortError')),
    async retry() {
      if (busy()) return false;
      const chat = get().chat;
      let last = chat.length - 1;
      while (last >= 0 && chat[last].role !== 'user') last--;
      if (last < 0) return false;
      const tail = chat.slice(last + 1);
      const failed = tail.some((m) => m.role === 'error' || (m.role === 'ai' && m.stopped));
      if (!failed) return false;
      const q = chat[last] as UserMessage;
      withCounts({ chat: chat.slice(0, last) });
      return ask(q.text, {
        attachments: q.attachments,
        images: q.images,
        context: q.context,
        mode: q.mode,
      });
    },
    setMode(mode) {
      writeLocal(modeKey, mode);
      patch({ mode });
    },
    newChat,
    async clear() {
      const s = get();
      if (s.project && s.scope.kind === 'project' && s.scope.vessa) await enterProject(null);
      else await newChat();
    },
    resume,
    removeChat,
    refreshHistory,
    refreshMemories,
    refreshProjects,
    pinChat,
    renameChat,
    saveCurrentMemory,
    async editMemory(note) {
      const saved = await editMemory(note);
      await refreshMemories();
      return saved;
    },
    async removeMemory(id) {
      await deleteMemory(id);
      await refreshMemories();
    },
    rememberMessage,
    setIncognito: (on) => setIncognitoFlag(on),
    acceptProposal,
    dismissProposal,
    setDraft: (draft) => patch({ draft }),
    addFiles,
    addPastedText,
    removeAttachment(id) {
      forgetAttachments([id]);
      withCounts({ pendingAttachments: get().pendingAttachments.filter((a) => a.id !== id) });
    },
    clearComposer() {
      forgetAttachments(get().pendingAttachments.map((a) => a.id));
      withCounts({ pendingAttachments: [], context: null, attachError: null });
    },
    clearContext: () => patch({ context: null }),
    receive,
    showDoc: (openDoc) => patch({ openDoc }),
    setScope(scope) {
      patch({ scope });
      void refreshProjectFiles();
    },
    followScope(scope) {
      const cur = get().scope;
      if (cur.kind === 'project' && cur.vessa) return;
      if (scopeKey(cur) === scopeKey(scope) && JSON.stringify(cur) === JSON.stringify(scope)) return;
      patch({ scope });
      void refreshProjectFiles();
    },
    clearScope() {
      patch({ scope: noneScope });
      void refreshProjectFiles();
    },
    setFocus: (focus) => patch({ focus: [...focus] }),
    markMyWork,
    enterProject,
    openArtifactPanel: (id, version) => {
      const a = get().artifacts.find((x) => x.id === id);
      if (a) patch({ openArtifact: id, openVersion: version ?? latestVersion(a).n });
    },
    openArtifactVersion: (version) => patch({ openVersion: version }),
    setOpenArtifact: (id) => patch({ openArtifact: id, openVersion: null }),
  };

  async function start() {
    await Promise.all([refreshHistory(), refreshMemories(), refreshProjects()]);
    if (isIncognito() || !(await deps.hasNotesFolder())) return;
    const carried = readLocal(carriedChatKey);
    if (!carried || carried === get().conversationId) return;
    try {
      const chat = await readChat(carried);
      const spoken = chat?.turns.filter((t) => t.text.trim()) ?? [];
      if (chat && spoken.length >= 2) {
        await saveConversation({ ...chat, updated: deps.now().toISOString() }, []);
        await saveMemory(
          distilChat(
            chat.turns,
            study.units.map((u) => u.code),
            chat.id,
            deps.now(),
          ),
        );
        await refreshMemories();
      }
      removeLocal(carriedChatKey);
    } catch (e) {
      removeLocal(carriedChatKey);
      patch({ memoryError: messageOf(e) });
    }
  }

  return {
    state: get,
    subscribe: store.subscribe,
    actions,
    start,
    setStudy(next) {
      study = next;
      patch({
        live: next.live,
        models: {
          quick: next.models?.quick || modelModes.quick.model,
          deep: next.models?.deep || modelModes.deep.model,
        },
      });
    },
  };
}

export type { Artifact };
