// The popover is a thin remote of the main window: it shows what the main window mirrors and
// turns the student's actions into questions and intents for it.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { aiBlockReason, useAiPolicy, type AiBlockReason } from '../../assistant/policy';
import { referencesOfUnit, type Reference } from '../../study/materials/references';
import { applyAccentVars, type ColourMode } from '../../ui/accents';
import {
  askNextUp,
  defaultAppearance,
  emptyChatMirror,
  emptyDesk,
  emptyNextUp,
  forgetDroppedFile,
  notchStatus,
  onAppearance,
  onChat,
  onDesk,
  onDock,
  onDrag,
  onDropped,
  onNextUp,
  onRecording,
  onSaid,
  popoverClose,
  refsFetch,
  sendIntent,
  sendQuestion,
  type Appearance,
  type ChatMirror,
  type DeskState,
  type DragSide,
  type Held,
  type NextUpSnapshot,
  type RecorderMirror,
  type SaidLine,
} from '../bridge';
import { useEvent } from '../useEvent';

export type PopoverView = 'chat' | 'refs';
export type PopoverPanelName = 'due' | 'chat' | 'refs';

export const explainScreenPrompt =
  'Help me with what is in this window. If there are questions in it, answer them and say briefly why.';
export const notAttachedText =
  'That file was not attached, because asking is off here. Drop it again to file it.';
export const maxHeld = 4;

/** The companion asks about no assessment, so only No-AI mode and the unit's switch can block it. */
export type AiBlock = Exclude<AiBlockReason, 'not-allowed'>;

/** Adds a dropped file at the end, once per token, keeping the newest four. */
export function holdFile(held: readonly Held[], file: Held): Held[] {
  return [...held.filter((h) => h.token !== file.token), file].slice(-maxHeld);
}

/** The panel the docked layout shows: the student's choice, else the chat while Vessa works. */
export function panelFor(choice: PopoverPanelName | null, chat: ChatMirror): PopoverPanelName {
  return choice ?? (chat.pending ? 'chat' : 'due');
}

function themeOf(root: HTMLElement): ColourMode {
  const attr = root.getAttribute('data-theme');
  if (attr === 'dark' || attr === 'light') return attr;
  return window.matchMedia?.('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

/** Paints the accent for the page's current theme and follows the theme as it changes. */
function useAccent(accent: string) {
  useEffect(() => {
    const root = document.documentElement;
    const paint = () => applyAccentVars(root, accent, themeOf(root));
    paint();
    const watch = new MutationObserver(paint);
    watch.observe(root, { attributes: true, attributeFilter: ['data-theme'] });
    const scheme = window.matchMedia?.('(prefers-color-scheme: dark)');
    scheme?.addEventListener?.('change', paint);
    return () => {
      watch.disconnect();
      scheme?.removeEventListener?.('change', paint);
    };
  }, [accent]);
}

/** While docked under the notch the page is dark, whatever sets the theme; undocked it is as before. */
function useDockedTheme(docked: boolean) {
  useEffect(() => {
    if (!docked) return;
    const root = document.documentElement;
    const before = root.getAttribute('data-theme');
    const force = () => {
      if (root.getAttribute('data-theme') !== 'dark') root.setAttribute('data-theme', 'dark');
    };
    force();
    const watch = new MutationObserver(force);
    watch.observe(root, { attributes: true, attributeFilter: ['data-theme'] });
    return () => {
      watch.disconnect();
      if (before === null) root.removeAttribute('data-theme');
      else root.setAttribute('data-theme', before);
    };
  }, [docked]);
}

export interface PopoverController {
  snapshot: NextUpSnapshot;
  chat: ChatMirror;
  /** Whether the main window has mirrored its chat yet; until then there is nothing to ask. */
  chatHeard: boolean;
  desk: DeskState;
  said: SaidLine | null;
  setSaid: (line: SaidLine | null) => void;
  view: PopoverView;
  panel: PopoverPanelName;
  setPanel: (panel: PopoverPanelName) => void;
  pasting: boolean;
  draft: string;
  setDraft: (text: string) => void;
  held: Held[];
  docked: boolean;
  dragOver: DragSide;
  look: string;
  accent: string;
  aiOff: AiBlock | null;
  unitOff: AiBlock | null;
  canAsk: boolean;
  refs: Reference[];
  send: (text: string, deep: boolean, voice?: boolean) => void;
  unhold: (token: string) => void;
  sendCapture: (base64: string) => void;
  paste: () => Promise<void>;
  note: () => void;
  toggleRefs: () => void;
  recording: RecorderMirror;
  record: () => void;
  stopRecording: () => void;
}

export function usePopoverController(): PopoverController {
  const [snapshot, setSnapshot] = useState<NextUpSnapshot>(emptyNextUp);
  const [chat, setChatMirror] = useState<ChatMirror>(emptyChatMirror);
  const [chatHeard, setChatHeard] = useState(false);
  const setChat = useCallback((next: ChatMirror) => {
    setChatMirror(next);
    setChatHeard(true);
  }, []);
  const [desk, setDesk] = useState<DeskState>(emptyDesk);
  const [said, setSaid] = useState<SaidLine | null>(null);
  const [recording, setRecording] = useState<RecorderMirror>(null);
  const [view, setView] = useState<PopoverView>('chat');
  const [choice, setChoice] = useState<PopoverPanelName | null>(null);
  const [pasting, setPasting] = useState(false);
  const [draft, setDraft] = useState('');
  const [held, setHeld] = useState<Held[]>([]);
  const [docked, setDocked] = useState(false);
  const [dragOver, setDragOver] = useState<DragSide>(null);
  const [appearance, setAppearance] = useState<Appearance>(defaultAppearance);

  useAiPolicy();
  const aiOff = aiBlockReason(null) as AiBlock | null;
  const unitOff = aiOff === null && aiBlockReason(desk.unit) === 'unit-off' ? 'unit-off' : null;
  const canAsk = chat.live === true && !aiOff && !unitOff;
  const canAskNow = useRef(canAsk);
  canAskNow.current = canAsk;

  useEvent(onNextUp, setSnapshot);
  useEvent(onChat, setChat);
  useEvent(onDesk, setDesk);
  useEvent(onSaid, setSaid);
  useEvent(onRecording, setRecording);
  useEvent(onDrag, setDragOver);
  useEvent(onDock, setDocked);
  useEvent(onAppearance, setAppearance);
  useEvent(onDropped, (file: Held) => {
    if (!canAskNow.current) {
      void forgetDroppedFile(file.token);
      setSaid({ text: notAttachedText });
      return;
    }
    setHeld((h) => holdFile(h, file));
    setSaid(null);
  });

  useEffect(() => {
    void askNextUp();
    let live = true;
    void notchStatus().then((status) => {
      if (live && status) setDocked(status.docked === true);
    });
    const escape = (e: KeyboardEvent) => {
      if (e.key === 'Escape') void popoverClose();
    };
    window.addEventListener('keydown', escape);
    return () => {
      live = false;
      window.removeEventListener('keydown', escape);
    };
  }, []);

  // A new look or accent: the main window also republishes, so the page matches it again.
  const firstAppearance = useRef(true);
  useEffect(() => {
    if (firstAppearance.current) {
      firstAppearance.current = false;
      return;
    }
    void askNextUp();
  }, [appearance]);
  useAccent(appearance.accent);
  useDockedTheme(docked);

  // The main window decides from "opened" whether the chat starts fresh.
  useEffect(() => {
    if (docked) {
      void sendIntent({ kind: 'opened' });
      return;
    }
    const focused = () => void sendIntent({ kind: 'opened' });
    window.addEventListener('focus', focused);
    return () => window.removeEventListener('focus', focused);
  }, [docked]);

  const heldNow = useRef(held);
  heldNow.current = held;
  useEffect(() => {
    if (canAsk || heldNow.current.length === 0) return;
    for (const h of heldNow.current) void forgetDroppedFile(h.token);
    setHeld([]);
  }, [canAsk]);

  const send = useCallback((text: string, deep: boolean, voice = false) => {
    setSaid(null);
    setHeld([]);
    setChoice('chat');
    const files = heldNow.current;
    void sendQuestion({
      text,
      deep,
      ...(files.length ? { files } : {}),
      ...(voice ? { voice: true as const } : {}),
    });
  }, []);

  const unhold = useCallback((token: string) => {
    setHeld((h) => h.filter((x) => x.token !== token));
    void forgetDroppedFile(token);
  }, []);

  const draftNow = useRef(draft);
  draftNow.current = draft;

  const sendCapture = useCallback((base64: string) => {
    setChoice('chat');
    const text = draftNow.current.trim() || explainScreenPrompt;
    void sendQuestion({ text, deep: false, images: [`data:image/png;base64,${base64}`] });
    setDraft('');
  }, []);

  const paste = useCallback(async () => {
    setSaid(null);
    setPasting(true);
    try {
      const page = await refsFetch();
      void sendIntent({ kind: 'ref-add', page });
      setView('refs');
      setChoice('refs');
    } catch (error) {
      setSaid({ text: error instanceof Error ? error.message : String(error), bad: true });
    } finally {
      setPasting(false);
    }
  }, []);

  const note = useCallback(() => {
    const text = draftNow.current.trim();
    if (!text) return;
    setSaid(null);
    setDraft('');
    void sendIntent({ kind: 'capture', text });
  }, []);

  const panel = panelFor(choice, chat);
  const toggleRefs = useCallback(() => {
    setView((v) => (v === 'refs' ? 'chat' : 'refs'));
    setChoice((c) => (panelFor(c, chat) === 'refs' ? 'chat' : 'refs'));
  }, [chat]);

  const record = useCallback(() => {
    setSaid(null);
    void sendIntent({ kind: 'record-start' });
  }, []);
  const stopRecording = useCallback(() => void sendIntent({ kind: 'record-stop' }), []);

  const refs = useMemo(() => referencesOfUnit(desk.refs, desk.unit), [desk.refs, desk.unit]);

  return {
    snapshot,
    chat,
    chatHeard,
    desk,
    said,
    setSaid,
    view,
    panel,
    setPanel: setChoice,
    pasting,
    draft,
    setDraft,
    held,
    docked,
    dragOver,
    look: appearance.look,
    accent: appearance.accent,
    aiOff,
    unitOff,
    canAsk,
    refs,
    send,
    unhold,
    sendCapture,
    paste,
    note,
    toggleRefs,
    recording,
    record,
    stopRecording,
  };
}
