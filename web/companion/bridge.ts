// The conversation between the main window and the companion surfaces: the surfaces never run
// the assistant or read study data, so the main window mirrors what they show over broadcast
// events and they answer with questions and intents. Also the wrappers of the companion commands.
import { emit, invoke, isDesktopApp, listen } from '../bridge';
import type { Reference, ReferencePage, ReferenceStyle } from '../study/materials/references';

export interface NextItem {
  kind: 'class' | 'assessment';
  title: string;
  unit: string | null;
  where: string | null;
  at: string;
  overdue: boolean;
  to: string;
}

export interface AgendaItem {
  kind: 'class' | 'block';
  title: string;
  unit: string | null;
  where: string | null;
  start: string;
  end: string;
}

export interface DueEntry {
  title: string;
  unit: string;
  at: string;
  to: string;
}

export interface NextUpSnapshot {
  name: string | null;
  next: NextItem | null;
  loading: boolean;
  today?: AgendaItem[];
  due?: DueEntry[];
}

export const emptyNextUp: NextUpSnapshot = { name: null, next: null, loading: true };

export type MirrorMessage =
  | { role: 'user'; text: string; withImage: boolean }
  | { role: 'ai'; text: string; streaming: boolean; made?: string }
  | { role: 'error'; text: string; setup: boolean; cutOff?: true }
  | {
      role: 'proposal';
      text: string;
      id: string;
      why: string;
      state: 'open' | 'working' | 'done' | 'dismissed';
      result: string;
      error: string;
      accept?: string;
    };

export interface ChatMirror {
  messages: MirrorMessage[];
  pending: { orb: 'searching' | 'working'; label: string } | null;
  live: boolean;
  incognito: boolean;
  earlier?: boolean;
}

export const emptyChatMirror: ChatMirror = { messages: [], pending: null, live: false, incognito: false };

export interface Held {
  token: string;
  name: string;
}

export interface SurfaceQuestion {
  text: string;
  deep: boolean;
  files?: Held[];
  images?: string[];
  voice?: true;
}

export interface ProposalAnswer {
  id: string;
  answer: 'accept' | 'dismiss';
}

export interface Appearance {
  look: string;
  accent: string;
}

export const defaultAppearance: Appearance = { look: 'ring', accent: 'navy' };

export interface DeskState {
  refs: Reference[];
  unit: string | null;
  session: string | null;
  source: string;
  units: string[];
  style: ReferenceStyle;
  busy: boolean;
}

export const emptyDesk: DeskState = {
  refs: [],
  unit: null,
  session: null,
  source: 'none',
  units: [],
  style: 'apa',
  busy: false,
};

export type Intent =
  | { kind: 'stop' }
  | { kind: 'open'; to: string }
  | { kind: 'context'; unit: string | null }
  | { kind: 'ref-add'; page: ReferencePage }
  | { kind: 'ref-delete'; id: string }
  | { kind: 'ref-move'; id: string; by: -1 | 1 }
  | { kind: 'ref-note'; id: string; note: string }
  | { kind: 'ref-sheet' }
  | { kind: 'ref-fill' }
  | { kind: 'capture'; text: string }
  | { kind: 'record-start' }
  | { kind: 'record-stop' }
  | { kind: 'opened' }
  | { kind: 'home'; home: string };

export interface SaidLine {
  text: string;
  bad?: boolean;
}

export type RecorderMirror = {
  status: string;
  title: string;
  unit: string | null;
  startedAt: number;
} | null;

export type DragSide = 'file' | 'ask' | null;

export interface NotchStatus {
  home: 'orb' | 'menubar' | 'notch';
  placement: unknown;
  /** Whether a display with a notch is on screen. */
  notch: boolean;
  offer: unknown;
  docked: unknown;
}

type Unlisten = () => void;

function publisher<T>(event: string) {
  return async (payload: T): Promise<void> => {
    if (!isDesktopApp()) return;
    await emit(event, payload);
  };
}

function listener<T>(event: string, read: (raw: unknown) => T = (raw) => raw as T) {
  return async (handler: (payload: T) => void): Promise<Unlisten> => {
    if (!isDesktopApp()) return () => {};
    return listen<unknown>(event, (e) => handler(read(e.payload)));
  };
}

export const publishNextUp = publisher<NextUpSnapshot>('vessa://next-up');
export const onNextUp = listener<NextUpSnapshot>('vessa://next-up');
export const askNextUp = publisher<void>('vessa://ask-next-up');
export const onAskNextUp = listener<void>('vessa://ask-next-up', () => undefined);
export const publishChat = publisher<ChatMirror>('vessa://chat');
export const onChat = listener<ChatMirror>('vessa://chat');
export const sendQuestion = publisher<SurfaceQuestion>('vessa://question');
export const onQuestion = listener<SurfaceQuestion>('vessa://question');
export const sendProposalAnswer = publisher<ProposalAnswer>('vessa://proposal-answer');
export const onProposalAnswer = listener<ProposalAnswer>('vessa://proposal-answer');
export const publishAppearance = publisher<Appearance>('vessa://appearance');
export const onAppearance = listener<Appearance>('vessa://appearance');
export const publishDesk = publisher<DeskState>('vessa://desk');
export const onDesk = listener<DeskState>('vessa://desk');
export const sendIntent = publisher<Intent>('vessa://intent');
export const onIntent = listener<Intent>('vessa://intent');
export const publishSaid = publisher<SaidLine | null>('vessa://said');
export const onSaid = listener<SaidLine | null>('vessa://said');
export const publishRecording = publisher<RecorderMirror>('vessa://recording');
export const onRecording = listener<RecorderMirror>('vessa://recording');
export const onNudge = listener<void>('vessa://nudge', () => undefined);
export const onHome = listener<NotchStatus>('vessa://home');
export const onDock = listener<boolean>('vessa://dock', (raw) => raw === true);
export const onDropped = listener<Held>('vessa://dropped');
export const onDrag = listener<DragSide>('vessa://drag', (raw) =>
  raw === 'file' || raw === 'ask' ? raw : null,
);

/** Invokes a command whose answer nobody waits for; a failure is only logged. */
export async function fireCommand(command: string, args: Record<string, unknown> = {}): Promise<void> {
  try {
    await invoke(command, args);
  } catch (error) {
    console.warn(`${command} failed`, error);
  }
}

export const showMainWindow = () => fireCommand('vessa_show_main');
export const orbDrag = (dx: number, dy: number) => fireCommand('vessa_orb_drag', { dx, dy });
export const orbDrop = () => fireCommand('vessa_orb_drop');
export const popoverToggle = () => fireCommand('vessa_popover_toggle');
export const popoverClose = () => fireCommand('vessa_popover_close');
export const notchPublish = (content: unknown) => fireCommand('vessa_notch_publish', { content });
export const applyVessaHome = () => fireCommand('vessa_apply_home');
export const homeOffer = () => fireCommand('vessa_home_offer');
export const forgetDroppedFile = (token: string) => fireCommand('vessa_notch_drop_forget', { token });

/** The companion's placement, or null outside the desktop app or on any failure. */
export async function notchStatus(): Promise<NotchStatus | null> {
  if (!isDesktopApp()) return null;
  try {
    return (await invoke<NotchStatus | null>('vessa_notch_status')) ?? null;
  } catch {
    return null;
  }
}

function needsDesktop(feature: string): void {
  if (!isDesktopApp()) throw new Error(`${feature} needs the Lumora desktop app`);
}

/** The bytes of a file dropped on the notch, by its token. */
export async function takeDroppedFile(token: string): Promise<ArrayBuffer> {
  needsDesktop('Dropping a file');
  return invoke<ArrayBuffer>('vessa_notch_drop_take', { token });
}

/** The page open in the browser. */
export async function refsFetch(): Promise<ReferencePage> {
  needsDesktop('Paste link');
  return invoke<ReferencePage>('refs_fetch');
}

async function answersTrue(command: string, args: Record<string, unknown>, onError: boolean) {
  if (!isDesktopApp()) return false;
  try {
    return (await invoke(command, args)) === true;
  } catch {
    return onError;
  }
}

export const refsCopy = (text: string) => answersTrue('refs_copy', { text }, false);
// A failed seeding counts as seeded, so that tick announces nothing it may have seen before.
export const vessaNotifySeed = (ids: string[]) => answersTrue('vessa_notify_seed', { ids }, true);
export const postVessaNotice = (notice: { id: string; title: string; body: string; now: number }) =>
  answersTrue('vessa_notify', notice, false);
export const screenStatus = () => answersTrue('vessa_screen_status', {}, false);

export async function screenRequest(): Promise<boolean> {
  if (!isDesktopApp()) return false;
  try {
    return (await invoke<boolean>('vessa_screen_request')) === true;
  } catch {
    return false;
  }
}

/** A picture of one window the student picks, as Base64 text; failures are sentences. */
export async function screenCapture(): Promise<string> {
  needsDesktop('Explain my screen');
  return invoke<string>('vessa_screen_capture');
}
